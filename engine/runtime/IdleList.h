#pragma once

// Deferred calls: a plain function called once after a delay counted in steps
// of 16 ms. The idle task services the list on every turn; leaving a module
// drops every waiting call.

#include <cstdint>
#include <list>
#include <memory>

using IdleFunction = void (*)();

class CIdle
{
public:
    CIdle() = default;

    IdleFunction function = nullptr;
    uint32_t due = 0;  // milliseconds of the engine clock
    int32_t delay = 0; // n x 16 ms, kept for Restart
    // Added while the list was being serviced: waits for the next service.
    bool addedInService = false;
};

class CIdleList
{
public:
    CIdleList();
    ~CIdleList();
    CIdleList(const CIdleList&) = delete;
    CIdleList& operator=(const CIdleList&) = delete;

    // Appends a call due n x 16 ms from now; the entry is the list position.
    CIdle* Add(IdleFunction function, int16_t n);
    CIdle* Find(IdleFunction function);
    // The first entry for the function becomes due again at now + its delay.
    void Restart(IdleFunction function);
    void Remove(CIdle* entry);
    void RemoveFunction(IdleFunction function);
    void RemoveAll();
    // Calls every entry that was due when the service began, in list order.
    // A call made from inside a serviced function does nothing.
    void Service();

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    bool IsEmpty() const { return m_entries.empty(); }

private:
    std::list<std::unique_ptr<CIdle>> m_entries;
    // Cleared when the list is destroyed, so that a service whose called
    // function deleted the list notices before touching it again.
    std::shared_ptr<bool> m_alive;
};
