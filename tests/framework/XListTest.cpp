/*
 * Checks a linked list of values and its counterpart for pointers through their public calls. Most
 * list tests fill a list, change it and hand it to ExpectItems, which walks it from both ends, so
 * a node linked properly in just one direction is noticed. Insertion and removal run from tables
 * of cases, with null standing for "no position". The remaining tests cover searching, empty
 * lists, failed allocations and who owns the objects behind stored pointers.
 */
#include "framework/XList.h"
#include "framework/XPtrList.h"

#include "AllocFailure.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using IntList = XList<int>;

// Appends to what the list already holds; it doesn't clear it first.
void Fill(IntList& list, const std::vector<int>& items)
{
    for (int item : items)
        list.AddTail(item);
}

// The items from the head with GetNext; also checks that the walk ends with a
// null position after exactly count steps.
std::vector<int> Forward(const IntList& list)
{
    std::vector<int> items;
    // GetNext returns the item at `pos` and moves `pos` on. If the walk failed to end, the break
    // would stop it one item past the count, so the comparison fails instead of the test hanging.
    for (IntList::Position pos = list.GetHeadPosition(); pos != nullptr;) {
        items.push_back(list.GetNext(pos));
        if (int(items.size()) > list.GetCount())
            break;
    }
    return items;
}

// Walks from the tail but puts each item in front of the others, so the result is in head-to-tail
// order and can be compared with the same vector as Forward's.
std::vector<int> Backward(const IntList& list)
{
    std::vector<int> items;
    for (IntList::Position pos = list.GetTailPosition(); pos != nullptr;) {
        items.insert(items.begin(), list.GetPrev(pos));
        if (int(items.size()) > list.GetCount())
            break;
    }
    return items;
}

// The list holds exactly `expected`, walked either way, with a consistent count.
void ExpectItems(const IntList& list, const std::vector<int>& expected)
{
    EXPECT_EQ(list.GetCount(), int(expected.size()));
    EXPECT_EQ(list.IsEmpty(), expected.empty());
    EXPECT_EQ(Forward(list), expected);
    EXPECT_EQ(Backward(list), expected);
}

// One insertion of the value 9: `name` becomes the test's suffix, and `at` picks the neighbour in
// `start`.
struct InsertCase
{
    const char* name;
    std::vector<int> start;
    int at; // index of the position passed, -1 for null
    bool before;
    std::vector<int> expected;
};

class XListInsert : public ::testing::TestWithParam<InsertCase>
{
};

// A null position means the whole list: InsertBefore then puts the item at the head and
// InsertAfter at the tail. For {1, 2, 3} with index 1 and `before` set, the result is {1, 9, 2,
// 3}.
TEST_P(XListInsert, PlacesTheNodeAndKeepsTheRing)
{
    const InsertCase& c = GetParam();
    IntList list;
    Fill(list, c.start);
    IntList::Position pos = c.at < 0 ? nullptr : list.FindIndex(c.at);
    IntList::Position added = c.before ? list.InsertBefore(pos, 9) : list.InsertAfter(pos, 9);
    ExpectItems(list, c.expected);
    EXPECT_EQ(list.GetAt(added), 9);
    // An insertion before the first item has to move the head as well, which the count alone
    // wouldn't show.
    EXPECT_EQ(list.GetAt(list.GetHeadPosition()), c.expected.front());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XListInsert,
    ::testing::Values(InsertCase{"BeforeNullEmpty", {}, -1, true, {9}},
                      InsertCase{"BeforeNullOne", {1}, -1, true, {9, 1}},
                      InsertCase{"BeforeNullMany", {1, 2, 3}, -1, true, {9, 1, 2, 3}},
                      InsertCase{"BeforeHead", {1, 2, 3}, 0, true, {9, 1, 2, 3}},
                      InsertCase{"BeforeMiddle", {1, 2, 3}, 1, true, {1, 9, 2, 3}},
                      InsertCase{"BeforeTail", {1, 2, 3}, 2, true, {1, 2, 9, 3}},
                      InsertCase{"AfterNullEmpty", {}, -1, false, {9}},
                      InsertCase{"AfterNullOne", {1}, -1, false, {1, 9}},
                      InsertCase{"AfterNullMany", {1, 2, 3}, -1, false, {1, 2, 3, 9}},
                      InsertCase{"AfterHead", {1, 2, 3}, 0, false, {1, 9, 2, 3}},
                      InsertCase{"AfterTail", {1, 2, 3}, 2, false, {1, 2, 3, 9}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RemoveCase
{
    const char* name;
    std::vector<int> start;
    int at;
    std::vector<int> expected;
};

class XListRemove : public ::testing::TestWithParam<RemoveCase>
{
};

// RemoveAt takes the position by reference and sets it to null, so the caller isn't left holding
// the removed node. Removing the only item must also leave the head null.
TEST_P(XListRemove, UnlinksTheNodeAndMovesTheHead)
{
    const RemoveCase& c = GetParam();
    IntList list;
    Fill(list, c.start);
    IntList::Position pos = list.FindIndex(c.at);
    list.RemoveAt(pos);
    EXPECT_EQ(pos, nullptr);
    ExpectItems(list, c.expected);
    if (c.expected.empty()) {
        EXPECT_EQ(list.GetHeadPosition(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, XListRemove,
                         ::testing::Values(RemoveCase{"Only", {1}, 0, {}},
                                           RemoveCase{"Head", {1, 2, 3}, 0, {2, 3}},
                                           RemoveCase{"Middle", {1, 2, 3}, 1, {1, 3}},
                                           RemoveCase{"Tail", {1, 2, 3}, 2, {1, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The items are ten times their index, so an index returned in place of an item would show up from
// index 1 on. Both -1 and the count itself lie outside the list and give null.
TEST(XList, FindIndexCoversTheListAndNothingElse)
{
    for (int count : {0, 1, 2, 5, 6}) {
        IntList list;
        for (int i = 0; i < count; ++i)
            list.AddTail(i * 10);
        EXPECT_EQ(list.FindIndex(-1), nullptr);
        EXPECT_EQ(list.FindIndex(count), nullptr);
        for (int i = 0; i < count; ++i) {
            IntList::Position pos = list.FindIndex(i);
            ASSERT_NE(pos, nullptr);
            EXPECT_EQ(list.GetAt(pos), i * 10) << "count " << count << " index " << i;
        }
    }
}

// The start position is excluded from the search: in {1, 2, 1, 3}, looking for 1 from the first
// item finds index 2. Without a start the search includes the head.
TEST(XList, FindLooksAfterTheStartAndNeverWraps)
{
    IntList list;
    Fill(list, {1, 2, 1, 3});
    IntList::Position first = list.FindIndex(0);
    IntList::Position third = list.FindIndex(2);
    EXPECT_EQ(list.Find(1), first);
    EXPECT_EQ(list.Find(1, first), third);
    // From the last 1 the only other 1 lies before it: the search stops at the tail.
    EXPECT_EQ(list.Find(1, third), nullptr);
    EXPECT_EQ(list.Find(3, list.GetTailPosition()), nullptr);
    EXPECT_EQ(list.Find(7), nullptr);

    IntList one;
    one.AddTail(5);
    // The only item is also the start, so it is not found, even though it matches.
    EXPECT_EQ(one.Find(5, one.GetHeadPosition()), nullptr);
    IntList empty;
    EXPECT_EQ(empty.Find(5), nullptr);
}

TEST(XList, RemoveAllLeavesAUsableEmptyList)
{
    IntList list;
    Fill(list, {1, 2, 3});
    list.RemoveAll();
    ExpectItems(list, {});
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    // Clearing a list that is already empty must do no harm, and the list has to accept items
    // again afterwards.
    list.RemoveAll();
    Fill(list, {4, 5});
    ExpectItems(list, {4, 5});
}

// Taking an item from an empty list throws, as there is nothing to return, whereas RemoveAt with a
// null position returns quietly and changes nothing.
TEST(XList, EmptyListRemovalsAreRefused)
{
    IntList list;
    EXPECT_THROW(list.RemoveHead(), std::out_of_range);
    EXPECT_THROW(list.RemoveTail(), std::out_of_range);
    IntList::Position none = nullptr;
    list.RemoveAt(none);
    ExpectItems(list, {});

    XPtrList<int> ptrs;
    EXPECT_THROW(ptrs.GetTail(), std::out_of_range);

    Fill(list, {1, 2, 3});
    EXPECT_EQ(list.RemoveHead(), 1);
    EXPECT_EQ(list.RemoveTail(), 3);
    ExpectItems(list, {2});
}

// Each way of adding must throw bad_alloc before any link, the head or the count has changed. Size
// 0 matters because `head` is null there and the new node would have become the head.
TEST(XList, FailedNodeAllocationLeavesTheListUnchanged)
{
    for (int size : {0, 1, 3}) {
        IntList list;
        std::vector<int> items;
        for (int i = 1; i <= size; ++i)
            items.push_back(i);
        Fill(list, items);
        IntList::Position head = list.GetHeadPosition();
        int failures = 0;
        {
            // The inner block ends the forced failures before the checks below, whose vectors need
            // to allocate memory themselves.
            kvtest::FailingAllocations fail;
            try {
                list.InsertBefore(head, 9);
            } catch (const std::bad_alloc&) {
                ++failures;
            }
            try {
                list.InsertAfter(nullptr, 9);
            } catch (const std::bad_alloc&) {
                ++failures;
            }
            try {
                list.AddTail(9);
            } catch (const std::bad_alloc&) {
                ++failures;
            }
        }
        EXPECT_EQ(failures, 3);
        ExpectItems(list, items);
        EXPECT_EQ(list.GetHeadPosition(), head);
    }
}

// Items may be structures, and a pointer inside one must come back with all its bits.
TEST(XList, HoldsRecordsAndFullWidthPointers)
{
    struct Record
    {
        int16_t id;
        int16_t uses;
        void* data;
    };
    XList<Record> records;
    int target = 0;
    records.AddTail({7, 2, &target});
    records.InsertBefore(nullptr, {3, 1, nullptr});
    XList<Record>::Position pos = records.GetTailPosition();
    EXPECT_EQ(records.GetAt(pos).id, 7);
    EXPECT_EQ(records.GetAt(pos).data, &target);
    EXPECT_EQ(records.GetAt(records.GetHeadPosition()).id, 3);
}

// Records its id on destruction, which makes both the order and the number of deletions visible.
// It keeps a reference, so the vector must outlive the object.
struct Tracked
{
    explicit Tracked(int id, std::vector<int>& deleted) : id(id), deleted(deleted) {}
    virtual ~Tracked() { deleted.push_back(id); }
    int id;
    std::vector<int>& deleted;
};

// DeleteAll deletes the objects as well as emptying the list. Going from the tail over 1, null, 3,
// it yields {3, 1}, the null leaving no trace.
TEST(XPtrList, DeleteAllDeletesFromTheTailAndSkipsNull)
{
    std::vector<int> deleted;
    {
        XPtrList<Tracked> list;
        list.AddTail(new Tracked(1, deleted));
        list.AddTail(nullptr);
        list.AddTail(new Tracked(3, deleted));
        EXPECT_EQ(list.GetTail()->id, 3);
        list.DeleteAll();
        EXPECT_TRUE(list.IsEmpty());
        EXPECT_EQ(list.GetHeadPosition(), nullptr);
        EXPECT_EQ(deleted, (std::vector<int>{3, 1}));

        // The destructor frees nodes only; the objects stay the caller's.
        list.AddTail(new Tracked(4, deleted));
        // The node still holds this pointer when the list is destroyed, which works only because
        // the destructor doesn't touch the object; a second deletion would record 4 twice.
        delete list.GetTail();
    }
    EXPECT_EQ(deleted, (std::vector<int>{3, 1, 4}));
}

// Find compares addresses, not the values pointed to: all three ints are 0, yet &b is found at its
// own place. They are local variables, so this list must not call DeleteAll.
TEST(XPtrList, WalksAndFindsPointers)
{
    int a = 0, b = 0, c = 0;
    XPtrList<int> list;
    list.AddTail(&a);
    list.AddTail(&b);
    list.AddTail(&c);
    std::vector<int*> seen;
    for (XPtrList<int>::Position pos = list.GetHeadPosition(); pos != nullptr;)
        seen.push_back(list.GetNext(pos));
    EXPECT_EQ(seen, (std::vector<int*>{&a, &b, &c}));
    XPtrList<int>::Position pos = list.Find(&b);
    ASSERT_NE(pos, nullptr);
    list.RemoveAt(pos);
    EXPECT_EQ(list.Find(&b), nullptr);
    EXPECT_EQ(list.RemoveHead(), &a);
    EXPECT_EQ(list.GetTail(), &c);
}

} // namespace
