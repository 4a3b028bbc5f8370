/*
 * Forwards each request to a lock that the instance service makes when Acquire, BringOtherForward
 * or TakeOver first needs it. Without a lock, m_heldAlone alone remembers that this copy counts as
 * the first; once a lock exists, IsHeld asks only the lock.
 */
#include "platform/instance.h"

#include "platform/services.h"

namespace platform {

SingleInstance::SingleInstance(std::string name) : m_name(std::move(name))
{
}

SingleInstance::~SingleInstance()
{
    Release();
}

InstanceLock* SingleInstance::Lock()
{
    if (!m_lock)
        if (InstanceService* service = GetServices().instance) {
            // MakeLock may give null, and then the next request tries again. A handler set before
            // the lock existed waits in m_forward and is handed over here, so SetForwardHandler
            // may come before or after Acquire.
            m_lock = service->MakeLock(m_name);
            if (m_lock && m_forward)
                m_lock->SetForwardHandler(m_forward);
        }
    return m_lock.get();
}

bool SingleInstance::Acquire()
{
    if (InstanceLock* lock = Lock())
        return lock->Acquire();
    m_heldAlone = true;
    return true;
}

bool SingleInstance::BringOtherForward()
{
    InstanceLock* lock = Lock();
    return lock && lock->BringOtherForward();
}

bool SingleInstance::TakeOver()
{
    if (InstanceLock* lock = Lock())
        return lock->TakeOver();
    m_heldAlone = true;
    return true;
}

void SingleInstance::SetForwardHandler(std::function<void()> handler)
{
    m_forward = std::move(handler);
    if (m_lock)
        m_lock->SetForwardHandler(m_forward);
}

void SingleInstance::Release()
{
    if (m_lock)
        m_lock->Release();
    m_heldAlone = false;
}

bool SingleInstance::IsHeld() const
{
    return m_lock ? m_lock->IsHeld() : m_heldAlone;
}

} // namespace platform
