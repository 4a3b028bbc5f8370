#pragma once

// Keeps a program to one running copy per user and configuration. The first
// copy holds a lock named by the program's title and listens for later ones;
// a later copy finds the lock taken, asks the first to come forward and ends.

#include <functional>
#include <memory>
#include <string>

namespace platform {

// One program's lock, made by the instance service.
class InstanceLock
{
public:
    virtual ~InstanceLock() = default;
    virtual bool Acquire() = 0;
    virtual bool BringOtherForward() = 0;
    virtual bool TakeOver() = 0;
    virtual void SetForwardHandler(std::function<void()> handler) = 0;
    virtual void Release() = 0;
    virtual bool IsHeld() const = 0;
};

class InstanceService
{
public:
    virtual ~InstanceService() = default;
    virtual std::unique_ptr<InstanceLock> MakeLock(const std::string& name) = 0;
};

// The lock through the installed instance service, made at its first use.
// Without a service every copy counts as the first and none is asked forward.
class SingleInstance
{
public:
    // The lock lives beside the program's configuration files, so programs
    // run with separate configurations do not meet.
    explicit SingleInstance(std::string name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this is the first copy (it then holds the lock until
    // Release or destruction). A lock that cannot be made at all counts as
    // first: the program runs rather than refusing to start.
    bool Acquire();
    // Asks the copy that holds the lock to bring its window forward; false
    // when none answers within a few seconds.
    bool BringOtherForward();
    // The copy that holds the lock does not answer: this one serves as the
    // first from now on (later starts find it) while the silent one keeps
    // its lock.
    bool TakeOver();
    // Called on the UI thread when a later copy asks this one to come forward.
    void SetForwardHandler(std::function<void()> handler);
    void Release();
    bool IsHeld() const;

private:
    InstanceLock* Lock();

    std::string m_name;
    std::unique_ptr<InstanceLock> m_lock;
    std::function<void()> m_forward;
    bool m_heldAlone = false;
};

} // namespace platform
