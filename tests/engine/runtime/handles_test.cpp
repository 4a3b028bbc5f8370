/*
 * Exercises the fixed table of handles, and the pointer and block helpers beside it, through their
 * public calls. The table is global state, so the fixture resets the core globals before and after
 * each test; that is what lets a test expect its first handle in slot 0. Failure paths are reached
 * by pointing the allocate and reallocate hooks in those globals at functions that return null,
 * and setting the hooks back to null restores normal allocation.
 */
#include "engine/runtime/CoreGlobals.h"
#include "engine/runtime/MemoryHandles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

class HandlesTest : public ::testing::Test
{
protected:
    HandlesTest() { ResetCoreGlobals(); }
    ~HandlesTest() override { ResetCoreGlobals(); }

    static void* NoMemory(size_t) { return nullptr; }
    static void* NoMemoryRealloc(void*, size_t) { return nullptr; }
};

TEST_F(HandlesTest, TableHoldsOneHundredAndReusesTheLowestFreeSlot)
{
    std::vector<Handle> handles;
    for (int i = 0; i < 100; ++i) {
        Handle h = NewHandle(8);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(FindHandleSlot(h), i);
        handles.push_back(h);
    }
    // Slots 0 to 99 are taken by now, so the 101st request has to fail.
    EXPECT_EQ(NewHandle(8), nullptr);

    DisposeHandle(handles[5]);
    // A disposed handle reads as size 0 with no block. Its value is handed out again below, so a
    // stale copy would then refer to the new 16-byte block.
    EXPECT_EQ(GetHandleSize(handles[5]), 0u);
    EXPECT_EQ(DerefHandle(handles[5]), nullptr);
    Handle again = NewHandle(16);
    EXPECT_EQ(again, handles[5]);
    EXPECT_EQ(GetHandleSize(again), 16u);
}

TEST_F(HandlesTest, ValuesThatAreNoHandleAreIgnored)
{
    // bogus is a readable pointer to a pointer, so only a check against the table itself can turn
    // it down.
    char* stray = nullptr;
    Handle bogus = &stray;
    EXPECT_EQ(FindHandleSlot(bogus), -1);
    EXPECT_EQ(FindHandleSlot(nullptr), -1);
    EXPECT_EQ(GetHandleSize(bogus), 0u);
    EXPECT_EQ(DerefHandle(bogus), nullptr);
    EXPECT_EQ(SetHandleSize(bogus, 10), -1);
    DisposeHandle(bogus);
    DisposeHandle(nullptr);
}

TEST_F(HandlesTest, GrowingKeepsTheContentsAndTheHandle)
{
    Handle h = NewHandle(4);
    ASSERT_NE(h, nullptr);
    std::memcpy(*h, "abcd", 4);
    ASSERT_EQ(SetHandleSize(h, 100000), 0);
    EXPECT_EQ(GetHandleSize(h), 100000u);
    EXPECT_EQ(std::memcmp(DerefHandle(h), "abcd", 4), 0);
    EXPECT_EQ(FindHandleSlot(h), 0);
}

TEST_F(HandlesTest, FailedAllocationIsNeverReportedAsSuccess)
{
    GetCoreGlobals().allocate = NoMemory;
    EXPECT_EQ(NewHandle(32), nullptr);
    EXPECT_EQ(GetHandleSize(nullptr), 0u);
    EXPECT_EQ(NewPtr(32), nullptr);
    GetCoreGlobals().allocate = nullptr;
    // The slot stayed free: the next handle is slot 0, held by one owner.
    Handle h = NewHandle(32);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(FindHandleSlot(h), 0);
    EXPECT_NE(DerefHandle(h), nullptr);
}

TEST_F(HandlesTest, FailedResizeLeavesTheOldBlock)
{
    Handle h = NewHandle(8);
    ASSERT_NE(h, nullptr);
    // Seven characters and the terminator fill all 8 bytes, so the block can be compared as a
    // string later.
    std::memcpy(*h, "keepme!", 8);
    char* before = *h;

    // Both hooks are replaced, so the resize fails whichever of them it goes through.
    GetCoreGlobals().allocate = NoMemory;
    GetCoreGlobals().reallocate = NoMemoryRealloc;
    EXPECT_EQ(SetHandleSize(h, 0), -1);
    EXPECT_EQ(SetHandleSize(h, 64), -1);
    GetCoreGlobals().allocate = nullptr;
    GetCoreGlobals().reallocate = nullptr;

    EXPECT_EQ(DerefHandle(h), before);
    EXPECT_EQ(GetHandleSize(h), 8u);
    EXPECT_STREQ(DerefHandle(h), "keepme!");

    // Shrinking to nothing still leaves a block, and the slot stays taken.
    ASSERT_EQ(SetHandleSize(h, 0), 0);
    EXPECT_EQ(GetHandleSize(h), 0u);
    EXPECT_NE(DerefHandle(h), nullptr);
    // h still holds slot 0, so the new handle lands in slot 1.
    EXPECT_EQ(FindHandleSlot(NewHandle(1)), 1);
}

TEST_F(HandlesTest, BlockMoveHandlesOverlap)
{
    std::vector<uint8_t> buffer(20);
    std::iota(buffer.begin(), buffer.end(), 0);
    // Source bytes 0 to 9 and target bytes 4 to 13 share six bytes; a plain forward copy would
    // overwrite byte 4 before reading it.
    BlockMove(buffer.data(), buffer.data() + 4, 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(buffer[4 + i], i);
    // The other direction, where a copy running backwards would spoil its source.
    BlockMove(buffer.data() + 4, buffer.data(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(buffer[i], i);
}

} // namespace
