#pragma once

// A timed task of a framework module, run again and again at its interval by
// the top director's idle turn until it reports that it is finished or is
// stopped. Times are engine ticks.

#include <cstdint>

class EDirector;
class EObjectCORE;

class EIdler
{
public:
    static constexpr uint32_t kNotScheduled = 0xFFFFFFFF;

    explicit EIdler(EDirector* owner);
    virtual ~EIdler();
    EIdler(const EIdler&) = delete;
    EIdler& operator=(const EIdler&) = delete;

    // The work of one run; nonzero means finished. The default asks the owner
    // director (finished without one).
    virtual int16_t Idle();
    // Called once after Idle reported finished.
    virtual void Done() {}
    virtual void Stop();

    // The first run comes one interval after the start time.
    uint32_t Start(uint32_t interval, uint32_t startTime);
    void Unschedule();
    // kNotScheduled unschedules without touching the list.
    void SetDueTime(uint32_t due) { m_nDueTime = due; }
    uint32_t GetDueTime() const { return m_nDueTime; }
    // Moves the due time by the change of interval.
    void SetInterval(uint32_t interval);
    uint32_t GetInterval() const { return m_nInterval; }
    bool IsScheduled() const { return m_nDueTime != kNotScheduled; }
    bool IsDue(uint32_t now) const { return IsScheduled() && now >= m_nDueTime; }
    EDirector* GetOwner() const { return m_pOwner; }
    // Whether the module object deletes the idler when it goes while the
    // idler is still listed; idlers that are members of other objects are
    // only taken off the list.
    bool IsOwnedByModule() const { return m_bOwnedByModule; }

protected:
    EIdler(EDirector* owner, bool ownedByModule);

private:
    friend class EObjectCORE;
    friend uint32_t ScheduleIdler(EIdler* idler, uint32_t startTime);

    EDirector* m_pOwner = nullptr;
    uint32_t m_nDueTime = kNotScheduled;
    uint32_t m_nInterval = 0;
    // The module object whose list holds the idler; null while it is in none.
    EObjectCORE* m_pModule = nullptr;
    bool m_bOwnedByModule = true;
};

// Due time = start time + interval; lists the idler with the current module
// object unless it is listed already.
uint32_t ScheduleIdler(EIdler* idler, uint32_t startTime);
// Runs every due idler of the current module object once.
void RunIdlers();
