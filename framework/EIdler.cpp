/*
 * Keeps a timed task's due time and its place in a module's idler list. Start sets the time and
 * lists the idler through ScheduleIdler, Stop and Unschedule take it off again, and RunIdlers
 * passes the turn to the current module object.
 */
#include "framework/EIdler.h"

#include "framework/EDirector.h"
#include "framework/EObjectCORE.h"

EIdler::EIdler(EDirector* owner) : m_pOwner(owner)
{
}

EIdler::EIdler(EDirector* owner, bool ownedByModule)
    : m_pOwner(owner), m_bOwnedByModule(ownedByModule)
{
}

EIdler::~EIdler()
{
    EIdler::Stop();
    // Unlisted even when only its due time was cleared.
    if (m_pModule)
        m_pModule->RemoveIdler(this);
}

int16_t EIdler::Idle()
{
    return m_pOwner ? m_pOwner->HandleIdler(this) : 1;
}

void EIdler::Stop()
{
    if (IsScheduled())
        Unschedule();
}

uint32_t EIdler::Start(uint32_t interval, uint32_t startTime)
{
    m_nInterval = interval;
    Stop();
    return ScheduleIdler(this, startTime);
}

void EIdler::Unschedule()
{
    if (m_pModule)
        m_pModule->RemoveIdler(this);
    m_nDueTime = kNotScheduled;
}

void EIdler::SetInterval(uint32_t interval)
{
    // The unsigned difference may wrap, and the sum still comes out right: due at 160, a change
    // from 60 to 20 gives 120.
    if (IsScheduled())
        m_nDueTime += interval - m_nInterval;
    m_nInterval = interval;
}

uint32_t ScheduleIdler(EIdler* idler, uint32_t startTime)
{
    idler->m_nDueTime = startTime + idler->m_nInterval;
    EObjectCORE* module = GetCurrentModule();
    if (module && idler->m_pModule != module) {
        // Leaves the old module's list before joining the new one.
        if (idler->m_pModule)
            idler->m_pModule->RemoveIdler(idler);
        module->AddIdler(idler);
    }
    return startTime;
}

void RunIdlers()
{
    if (EObjectCORE* module = GetCurrentModule())
        module->RunIdlers();
}
