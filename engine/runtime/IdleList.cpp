/*
 * Keeps one-shot calls in a list and runs those whose time has come. Service takes an entry out
 * before calling it, so a called function may add, remove or clear entries, or even delete the
 * list. A flag in the core globals, shared by all lists, keeps services from nesting and marks
 * entries added meanwhile.
 */
#include "engine/runtime/IdleList.h"

#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreGlobals.h"

namespace {

// The clock wraps; a difference taken as signed stays right across the wrap.
bool IsDue(uint32_t now, uint32_t due)
{
    // With now at 0xFFFFFFFE and due at 5, the difference reads as -7: not due yet.
    return static_cast<int32_t>(now - due) >= 0;
}

} // namespace

CIdleList::CIdleList() : m_alive(std::make_shared<bool>(true))
{
}

CIdleList::~CIdleList()
{
    *m_alive = false;
}

CIdle* CIdleList::Add(IdleFunction function, int16_t n)
{
    auto entry = std::make_unique<CIdle>();
    entry->function = function;
    // Kept in 32 bits: 16 bits would turn n of 2048 or more negative.
    entry->delay = static_cast<int32_t>(n) * 16;
    entry->due = GetMilliseconds() + static_cast<uint32_t>(entry->delay);
    entry->addedInService = GetCoreGlobals().idleServiceActive;
    CIdle* raw = entry.get();
    m_entries.push_back(std::move(entry));
    return raw;
}

CIdle* CIdleList::Find(IdleFunction function)
{
    for (auto& entry : m_entries)
        if (entry->function == function)
            return entry.get();
    return nullptr;
}

void CIdleList::Restart(IdleFunction function)
{
    if (CIdle* entry = Find(function))
        entry->due = GetMilliseconds() + static_cast<uint32_t>(entry->delay);
}

void CIdleList::Remove(CIdle* entry)
{
    m_entries.remove_if([entry](const std::unique_ptr<CIdle>& e) { return e.get() == entry; });
}

void CIdleList::RemoveFunction(IdleFunction function)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if ((*it)->function == function) {
            m_entries.erase(it);
            return;
        }
    }
}

void CIdleList::RemoveAll()
{
    m_entries.clear();
}

void CIdleList::Service()
{
    CoreGlobals& g = GetCoreGlobals();
    if (g.idleServiceActive)
        return;
    g.idleServiceActive = true;
    // This copy keeps the flag readable after the list is gone.
    std::shared_ptr<bool> alive = m_alive;
    // Read once, so entries falling due during the calls wait for the next service.
    uint32_t now = GetMilliseconds();
    for (;;) {
        // Each search starts from the front because the last call may have invalidated any
        // iterator.
        auto it = m_entries.begin();
        while (it != m_entries.end() && ((*it)->addedInService || !IsDue(now, (*it)->due)))
            ++it;
        if (it == m_entries.end())
            break;
        std::unique_ptr<CIdle> entry = std::move(*it);
        m_entries.erase(it);
        if (entry->function)
            entry->function();
        if (!*alive)
            break;
    }
    if (*alive)
        for (auto& entry : m_entries)
            entry->addedInService = false;
    g.idleServiceActive = false;
}
