#pragma once

namespace kvtest {

// While an object of this class lives, the test binary's operator new lets
// `allowed` more allocations through and then throws std::bad_alloc for every
// one after. Keep the scope tight: only the call under test should run in it.
class FailingAllocations
{
public:
    explicit FailingAllocations(long allowed = 0);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
};

} // namespace kvtest
