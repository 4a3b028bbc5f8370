/*
 * Checks a doubly linked list whose nodes sit in an array of fixed size and are addressed by
 * index, with -1 for "none". Init must run before anything can be stored. Adding takes a node from
 * the free ones and removing gives it back, so the tests follow both the order of the list and the
 * order in which indices are handed out. Walking the list in both directions shows whether the
 * next and previous links agree.
 */
#include "engine/media/CIndexedList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class IndexedListTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(list.Init(100), 1); }

    // The size limit ends the walk after 101 entries, one more than the list can hold, so links
    // that run in a circle give a wrong result instead of a hang.
    std::vector<int32_t> Forward() const
    {
        std::vector<int32_t> out;
        for (int32_t i = list.GetHeadIndex(); i != -1 && out.size() <= 100;
             i = list.GetNextIndex(i))
            out.push_back(i);
        return out;
    }
    // Puts each index at the front while walking from the tail, so the result equals Forward when
    // both sets of links agree.
    std::vector<int32_t> Backward() const
    {
        std::vector<int32_t> out;
        for (int32_t i = list.GetTailIndex(); i != -1 && out.size() <= 100;
             i = list.GetPrevIndex(i))
            out.insert(out.begin(), i);
        return out;
    }

    CIndexedList list;
    // More items than nodes, so that an add to the full list can be tried with an item of its own.
    int items[120] = {};
};

TEST_F(IndexedListTest, AddAndAddHeadHandOutIndicesInArrayOrder)
{
    EXPECT_EQ(list.Add(&items[0]), 0);
    EXPECT_EQ(list.Add(&items[1]), 1);
    EXPECT_EQ(list.Add(&items[2]), 2);
    EXPECT_EQ(Forward(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(Backward(), Forward());
    EXPECT_EQ(list.GetAt(1), &items[1]);

    CIndexedList heads;
    ASSERT_EQ(heads.Init(100), 1);
    heads.AddHead(&items[0]);
    heads.AddHead(&items[1]);
    heads.AddHead(&items[2]);
    std::vector<int32_t> walk;
    for (int32_t i = heads.GetHeadIndex(); i != -1; i = heads.GetNextIndex(i))
        walk.push_back(i);
    EXPECT_EQ(walk, (std::vector<int32_t>{2, 1, 0}));
}

TEST_F(IndexedListTest, AFreedIndexIsTheNextHandedOut)
{
    for (int i = 0; i < 4; ++i)
        list.Add(&items[i]);
    list.RemoveAt(1);
    EXPECT_EQ(list.GetAt(1), nullptr);
    EXPECT_EQ(list.GetNextIndex(1), -1);
    EXPECT_EQ(list.GetPrevIndex(1), -1);
    EXPECT_EQ(Forward(), (std::vector<int32_t>{0, 2, 3}));

    list.RemoveAt(3); // the tail
    list.RemoveAt(0); // the head
    EXPECT_EQ(Forward(), (std::vector<int32_t>{2}));
    // Indices were freed in the order 1, 3, 0 and come back last freed first: 0, 3, 1. Index 4,
    // not used before, follows once those are gone.
    EXPECT_EQ(list.Add(&items[10]), 0);
    EXPECT_EQ(list.Add(&items[11]), 3);
    EXPECT_EQ(list.AddHead(&items[12]), 1);
    EXPECT_EQ(list.Add(&items[13]), 4);
    EXPECT_EQ(Forward(), (std::vector<int32_t>{1, 2, 0, 3, 4}));
    EXPECT_EQ(Backward(), Forward());
    EXPECT_EQ(list.GetNextIndex(list.GetTailIndex()), -1);
}

TEST_F(IndexedListTest, AFullListRefusesAndStaysAsItWas)
{
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(list.Add(&items[i]), i);
    // A refused add must not disturb the links, so the length, the tail and the last item are
    // checked after it.
    EXPECT_EQ(list.Add(&items[100]), -1);
    EXPECT_EQ(list.AddHead(&items[100]), -1);
    EXPECT_EQ(Forward().size(), 100u);
    EXPECT_EQ(list.GetTailIndex(), 99);
    EXPECT_EQ(list.GetAt(99), &items[99]);
}

TEST_F(IndexedListTest, BadIndicesAndFreeNodesAreRefused)
{
    for (int i = 0; i < 3; ++i)
        list.Add(&items[i]);
    list.RemoveAt(1);

    // The first four lie outside the valid range 0 to 99. Index 1 is within it, but its node was
    // freed above.
    for (int32_t bad : {-1, -7, 100, 1000, 1}) {
        SCOPED_TRACE(bad);
        list.RemoveAt(bad);
        EXPECT_EQ(list.GetAt(bad), nullptr);
        EXPECT_EQ(list.GetNextIndex(bad), -1);
        EXPECT_EQ(list.GetPrevIndex(bad), -1);
        list.SetItemAt(bad, &items[50]);
        EXPECT_EQ(list.GetAt(bad), nullptr);
    }
    // A second removal of index 1 must not put it on the free list twice,
    // or it would be handed out twice.
    EXPECT_EQ(list.Add(&items[3]), 1);
    EXPECT_EQ(list.Add(&items[4]), 3);
    EXPECT_EQ(Forward(), (std::vector<int32_t>{0, 2, 1, 3}));

    // Null is no item: not stored, and not written over a listed one.
    EXPECT_EQ(list.Add(nullptr), -1);
    list.SetItemAt(2, nullptr);
    EXPECT_EQ(list.GetAt(2), &items[2]);
    list.SetItemAt(2, &items[60]);
    EXPECT_EQ(list.GetAt(2), &items[60]);
}

TEST(IndexedList, WithoutNodesNothingIsStored)
{
    // Three states without nodes are tried in turn: before Init, after an Init of 0 that is
    // refused, and after Free. The refused Init must not prevent a later good one.
    CIndexedList list;
    int item = 0;
    EXPECT_EQ(list.Add(&item), -1);
    EXPECT_EQ(list.GetHeadIndex(), -1);
    list.RemoveAt(0);
    EXPECT_EQ(list.Init(0), 0);
    EXPECT_EQ(list.Add(&item), -1);
    ASSERT_EQ(list.Init(2), 1);
    EXPECT_EQ(list.Add(&item), 0);
    list.Free();
    EXPECT_EQ(list.GetAt(0), nullptr);
    EXPECT_EQ(list.Add(&item), -1);
}

} // namespace
