/*
 * Replaces the test binary's global operator new and delete so that a test can make allocations
 * fail after a set count. FailingAllocations stores the count in g_allowed, and new takes one off
 * for each allocation it lets through. At zero new throws, until the destructor puts -1 back.
 */
#include "AllocFailure.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// -1: allocations are not being failed.
std::atomic<long> g_allowed{-1};

} // namespace

namespace kvtest {

FailingAllocations::FailingAllocations(long allowed)
{
    g_allowed = allowed;
}

FailingAllocations::~FailingAllocations()
{
    g_allowed = -1;
}

} // namespace kvtest

void* operator new(std::size_t size)
{
    long allowed = g_allowed.load();
    while (allowed >= 0) {
        if (allowed == 0)
            throw std::bad_alloc();
        // A failed exchange reloads allowed, so the loop tests the fresh count: with 1 left and
        // two threads, one passes and the other throws.
        if (g_allowed.compare_exchange_weak(allowed, allowed - 1))
            break;
    }
    // malloc(0) may return null, which would look like a failure, so an empty request asks for one
    // byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
