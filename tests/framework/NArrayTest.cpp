/*
 * Checks a block-growing array, its pointer-owning variant, and the pin and min/max helpers. The
 * array cases drive a small array through insertions and removals, then compare its elements with
 * a plain vector and its block count with a number worked out by hand. Where a call is refused or
 * fails, the same array is read again to see that its contents survived. Ownership is followed
 * through a list that each destroyed object writes its id into.
 */
#include "framework/NArray.h"
#include "framework/NPtrArray.h"
#include "framework/RangeFunctions.h"

#include "AllocFailure.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int16_t> Elements(const NArray<int16_t>& array)
{
    std::vector<int16_t> out;
    for (int32_t i = 0; i < array.GetCount(); ++i)
        out.push_back(array.GetAt(i));
    return out;
}

// The count is read again for each value, so each insertion lands at the current end and the order
// of the list is kept.
void Append(NArray<int16_t>& array, std::initializer_list<int16_t> values)
{
    for (int16_t v : values)
        array.Insert(array.GetCount(), v);
}

TEST(NArray, GrowsOneBlockAtATime)
{
    NArray<int16_t> array(0, 10);
    EXPECT_TRUE(array.IsEmpty());
    EXPECT_EQ(array.GetBlocks(), 0);
    for (int16_t i = 0; i < 10; ++i)
        array.Insert(i, i);
    EXPECT_EQ(array.GetBlocks(), 1);
    EXPECT_EQ(array.GetCapacity(), 10);
    // Ten elements exactly fill the first block of ten; the eleventh brings the second block, so
    // the capacity goes to 20 for a count of 11.
    array.Insert(10, 10);
    EXPECT_EQ(array.GetBlocks(), 2);
    EXPECT_EQ(array.GetCapacity(), 20);
    EXPECT_EQ(array.GetCount(), 11);
    EXPECT_EQ(array.GetAt(10), 10);
}

TEST(NArray, InitialCountAllocatesZeroedBlocks)
{
    struct Case
    {
        int32_t count;
        int16_t growBy;
        int16_t blocks;
    };
    // The block count is the count divided by the block size, rounded up: 11 elements in blocks of
    // 10 need 2, and a count of 0 needs none.
    for (const Case& c :
         {Case{0, 10, 0}, Case{1, 10, 1}, Case{10, 10, 1}, Case{11, 10, 2}, Case{7, 1, 7}}) {
        NArray<int16_t> array(c.count, c.growBy);
        EXPECT_EQ(array.GetCount(), c.count);
        EXPECT_EQ(array.GetBlocks(), c.blocks) << c.count << "/" << c.growBy;
        for (int32_t i = 0; i < c.count; ++i)
            EXPECT_EQ(array.GetAt(i), 0);
    }
}

TEST(NArray, InsertIndexes)
{
    struct Case
    {
        int32_t index;
        std::vector<int16_t> expected;
    };
    // An index outside the array is pulled to the nearest end instead of being refused: -5 inserts
    // in front as 0 does, and 100 appends as 3 does.
    for (const Case& c : {Case{-5, {9, 1, 2, 3}}, Case{0, {9, 1, 2, 3}}, Case{1, {1, 9, 2, 3}},
                          Case{3, {1, 2, 3, 9}}, Case{100, {1, 2, 3, 9}}}) {
        NArray<int16_t> array(0, 2);
        Append(array, {1, 2, 3});
        array.Insert(c.index, 9);
        EXPECT_EQ(Elements(array), c.expected) << "index " << c.index;
    }
}

TEST(NArray, RemoveWithAndWithoutShrink)
{
    struct Case
    {
        int count;
        int32_t index;
        int16_t shrink;
        int16_t blocksAfter;
    };
    // A non-zero shrink gives back blocks that are no longer needed: 11 elements less one fit in
    // one block, while 12 less one still need two. With shrink 0 the blocks stay, even when the
    // last element goes.
    for (const Case& c : {Case{11, 0, 1, 1}, Case{11, 10, 0, 2}, Case{12, 5, 1, 2},
                          Case{1, 0, 1, 0}, Case{1, 0, 0, 1}}) {
        NArray<int16_t> array(0, 10);
        std::vector<int16_t> expected;
        for (int i = 0; i < c.count; ++i) {
            array.Insert(i, int16_t(i));
            expected.push_back(int16_t(i));
        }
        array.RemoveAt(c.index, c.shrink);
        expected.erase(expected.begin() + c.index);
        EXPECT_EQ(Elements(array), expected);
        EXPECT_EQ(array.GetBlocks(), c.blocksAfter) << c.count << " shrink " << c.shrink;
    }
}

TEST(NArray, BadArgumentsAreRefused)
{
    EXPECT_THROW(NArray<int16_t>(0, 0), std::invalid_argument);
    EXPECT_THROW(NArray<int16_t>(5, -3), std::invalid_argument);
    EXPECT_THROW(NArray<int16_t>(-1, 10), std::invalid_argument);

    NArray<int16_t> array(0, 4);
    EXPECT_THROW(array.RemoveAt(0, 1), std::out_of_range);
    EXPECT_EQ(array.GetCount(), 0);
    Append(array, {1, 2, 3});
    // -1 and 3 are the first indexes outside 0 to 2, so an off-by-one at either end shows.
    for (int32_t index : {-1, 3, 1000}) {
        EXPECT_THROW(array.GetAt(index), std::out_of_range) << index;
        EXPECT_THROW(array.RemoveAt(index, 0), std::out_of_range) << index;
    }
    EXPECT_EQ(Elements(array), (std::vector<int16_t>{1, 2, 3}));
}

TEST(NArray, BlockCountStaysWithinItsField)
{
    EXPECT_THROW(NArray<int8_t>(NArray<int8_t>::kMaxBlocks + 1, 1), std::length_error);
    // With one element to a block, the block count equals the element count, so this array is
    // already at its limit.
    NArray<int8_t> full(NArray<int8_t>::kMaxBlocks, 1);
    EXPECT_THROW(full.InsertAt(0), std::length_error);
    EXPECT_EQ(full.GetCount(), NArray<int8_t>::kMaxBlocks);
    EXPECT_EQ(full.GetBlocks(), NArray<int8_t>::kMaxBlocks);
}

TEST(NArray, FailedAllocationKeepsTheOldState)
{
    NArray<int16_t> array(0, 3);
    Append(array, {1, 2, 3});
    bool threw = false;
    {
        kvtest::FailingAllocations fail;
        try {
            // The three elements fill the only block, so this insertion has to allocate.
            array.Insert(0, 9);
        } catch (const std::bad_alloc&) {
            threw = true;
        }
    }
    EXPECT_TRUE(threw);
    EXPECT_EQ(Elements(array), (std::vector<int16_t>{1, 2, 3}));
    EXPECT_EQ(array.GetBlocks(), 1);

    // A shrink that cannot get its smaller block keeps the larger one.
    array.Insert(3, 4);
    {
        // Four elements take two blocks of three. Removing one asks for a single block, and the
        // removal itself must still succeed when that fails.
        kvtest::FailingAllocations fail;
        array.RemoveAt(0, 1);
    }
    EXPECT_EQ(Elements(array), (std::vector<int16_t>{2, 3, 4}));
    EXPECT_EQ(array.GetBlocks(), 2);
}

TEST(NArray, InsertingAnElementOfTheArrayItselfWhileGrowing)
{
    NArray<int16_t> array(0, 2);
    Append(array, {5, 6});
    // The block of two is full, so this insertion grows the array while its argument comes from
    // the array itself; the value 6 has to survive the change of storage.
    array.Insert(0, array.GetAt(1));
    EXPECT_EQ(Elements(array), (std::vector<int16_t>{6, 5, 6}));
}

// Records its id on destruction, so the list shows which objects were deleted, in what order and
// how often. The list is held by reference and must outlive the objects.
struct Owned
{
    explicit Owned(std::vector<int>& deleted, int id) : deleted(deleted), id(id) {}
    virtual ~Owned() { deleted.push_back(id); }
    std::vector<int>& deleted;
    int id;
};

TEST(NPtrArray, DeletesWhatItOwnsExactlyOnce)
{
    std::vector<int> deleted;
    {
        NPtrArray<Owned> array(0, 2);
        for (int id = 1; id <= 4; ++id)
            array.Insert(array.GetCount(), id == 3 ? nullptr : new Owned(deleted, id));
        array.RemoveAt(1, 1);
        EXPECT_EQ(deleted, (std::vector<int>{2}));
        // The index has to be checked before anything is deleted, so the list of deleted ids stays
        // as it was.
        EXPECT_THROW(array.RemoveAt(7, 1), std::out_of_range);
        EXPECT_EQ(deleted, (std::vector<int>{2}));
        array.RemoveAll();
        EXPECT_EQ(deleted, (std::vector<int>{2, 1, 4}));
        EXPECT_TRUE(array.IsEmpty());
        EXPECT_EQ(array.GetBlocks(), 0);

        array.Insert(0, new Owned(deleted, 5));
        // Through the base: the virtual RemoveAll still deletes.
        NArray<Owned*>& base = array;
        base.RemoveAll();
        EXPECT_EQ(deleted, (std::vector<int>{2, 1, 4, 5}));
        // Object 6 is still in the array when the scope ends, which leaves its deletion to the
        // array's destructor.
        array.Insert(0, new Owned(deleted, 6));
        NPtrArray<Owned> startsNull(3, 2); // zeroed slots are not deleted
    }
    EXPECT_EQ(deleted, (std::vector<int>{2, 1, 4, 5, 6}));
}

TEST(RangeFunctions, PinMinMax)
{
    struct Case
    {
        int32_t low, value, high, pinned;
    };
    // In the last case the bounds are crossed, 10 above 0, and the high bound wins, so 5 becomes
    // 0.
    for (const Case& c : {Case{0, 15, 10, 10}, Case{0, -3, 10, 0}, Case{0, 4, 10, 4},
                          Case{-5, -5, 5, -5}, Case{10, 5, 0, 0}})
        EXPECT_EQ(Pin(c.low, c.value, c.high), c.pinned) << c.value;
    EXPECT_EQ(Max16(-2, 3), 3);
    EXPECT_EQ(Min16(-2, 3), -2);
    EXPECT_EQ(Max32(INT32_MIN, -1), -1);
    EXPECT_EQ(Min32(INT32_MAX, 0), 0);
}

} // namespace
