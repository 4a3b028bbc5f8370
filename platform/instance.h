#pragma once

// Keeps a program to one running copy per user and configuration. The first
// copy holds a lock named by the program's title and listens for later ones;
// a later copy finds the lock taken, asks the first to come forward and ends.

#include <functional>
#include <memory>
#include <string>

namespace platform {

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
    // when none answers.
    bool BringOtherForward();
    // Called on the UI thread when a later copy asks this one to come forward.
    void SetForwardHandler(std::function<void()> handler);
    void Release();
    bool IsHeld() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
