/*
 * Checks the tracked block allocator through its global slot table: a new block takes the first
 * free slot, a null argument to FreeTrackedBlock empties the whole table, and a full table answers
 * null. The tests share that table, so each one empties it at the start and the end, which makes
 * the slot numbers they expect exact.
 */
#include "engine/media/TrackedBlocks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

size_t UsedSlots()
{
    size_t n = 0;
    for (void* p : g_TrackedBlocks)
        n += p != nullptr;
    return n;
}

TEST(TrackedBlocks, NullFreesEveryBlock)
{
    FreeTrackedBlock(nullptr);
    void* a = NewTrackedBlock(100);
    void* b = NewTrackedBlock(0);
    void* c = NewTrackedBlock(5000);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(g_TrackedBlocks[0], a);
    EXPECT_EQ(g_TrackedBlocks[2], c);

    FreeTrackedBlock(b);
    EXPECT_EQ(g_TrackedBlocks[1], nullptr);
    EXPECT_EQ(NewTrackedBlock(8), g_TrackedBlocks[1]); // the first free slot

    FreeTrackedBlock(nullptr);
    EXPECT_EQ(UsedSlots(), 0u);
}

TEST(TrackedBlocks, AnUntrackedPointerIsLeftAlone)
{
    FreeTrackedBlock(nullptr);
    void* tracked = NewTrackedBlock(16);
    void* other = std::malloc(16);
    FreeTrackedBlock(other);
    EXPECT_EQ(g_TrackedBlocks[0], tracked);
    std::free(other); // still ours to free
    FreeTrackedBlock(nullptr);
}

TEST(TrackedBlocks, AFullTableRefusesWithoutAllocating)
{
    FreeTrackedBlock(nullptr);
    std::vector<void*> blocks;
    for (size_t i = 0; i < kTrackedBlockSlots; ++i)
        blocks.push_back(NewTrackedBlock(4));
    ASSERT_EQ(UsedSlots(), kTrackedBlockSlots);

    EXPECT_EQ(NewTrackedBlock(4), nullptr);
    EXPECT_EQ(UsedSlots(), kTrackedBlockSlots);

    // The table was filled from empty, so blocks[i] sits in slot i and 123 is now the only gap the
    // next block can take.
    FreeTrackedBlock(blocks[123]);
    void* again = NewTrackedBlock(4);
    EXPECT_EQ(g_TrackedBlocks[123], again);
    // Every block handed out is freed here; the leak checker sees any other.
    FreeTrackedBlock(nullptr);
    EXPECT_EQ(UsedSlots(), 0u);
}

} // namespace
