/*
 * Checks a balanced search tree and the sorted lists built on it, of values and of pointers. After
 * changing a list, most tests run a checker over the whole tree for its links, colours, sizes and
 * order, and compare the values with a vector or a multiset that went through the same steps. The
 * fixture gives the random bit generator a fixed state before each test. Other cases cover
 * insertions that fail, the deletion of nodes and the order of pointer lists.
 */
#include "framework/RandomBit.h"
#include "framework/XSortedByPtrList.h"
#include "framework/XSortedList.h"
#include "framework/XSortedPtrList.h"
#include "framework/ZSortedPtrListHelper.h"

#include "AllocFailure.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

using U32List = XSortedList<uint32_t>;

// Checks every structural rule of the tree and returns its nodes in order.
class TreeChecker
{
public:
    explicit TreeChecker(const XSortedListBase& tree) : m_tree(tree), m_nil(tree.GetSentinel()) {}

    ::testing::AssertionResult Check()
    {
        // The sentinel stands for each missing child and for the root's parent, so a stray write
        // to it would upset the rules all over the tree. It is checked first because the walk
        // below ends on it.
        if (m_nil->red || m_nil->size != 0 || m_nil->left != m_nil || m_nil->right != m_nil ||
            m_nil->parent != m_nil)
            return Fail("sentinel is not black, size 0 and linked to itself");
        ZRBNode* root = m_tree.GetRoot();
        if (root == m_nil) {
            if (m_tree.GetCount() != 0 || m_tree.GetLeftmost() != m_nil ||
                m_tree.GetRightmost() != m_nil)
                return Fail("empty tree with count, leftmost or rightmost set");
            return ::testing::AssertionSuccess();
        }
        if (root->red)
            return Fail("red root");
        if (root->parent != m_nil)
            return Fail("root's parent is not the sentinel");
        // The walk has to come before the checks below, since it fills m_inOrder. The root is a
        // real node here, so the list has at least one entry and front() and back() are valid.
        if (Walk(root) < 0)
            return Fail(m_error);
        if (int32_t(m_inOrder.size()) != m_tree.GetCount() || root->size != m_tree.GetCount())
            return Fail("count differs from the number of nodes");
        // Equal neighbours pass, because the tree keeps equal keys; only a larger node in front of
        // a smaller one is an error.
        for (std::size_t i = 1; i < m_inOrder.size(); ++i) {
            if (m_tree.CompareNodes(m_inOrder[i - 1], m_inOrder[i]) > 0)
                return Fail("in-order walk out of order");
        }
        if (m_tree.GetLeftmost() != m_inOrder.front() || m_tree.GetRightmost() != m_inOrder.back())
            return Fail("leftmost or rightmost is not the first or last node");
        // The recursive walk does not use Successor or Predecessor, so it can serve as the measure
        // for both. Each must also step from the last node to the sentinel.
        ZRBNode* n = m_tree.GetLeftmost();
        for (ZRBNode* expected : m_inOrder) {
            if (n != expected)
                return Fail("Successor walk differs from the in-order walk");
            n = m_tree.Successor(n);
        }
        if (n != m_nil)
            return Fail("Successor of the largest node is not the sentinel");
        n = m_tree.GetRightmost();
        for (auto it = m_inOrder.rbegin(); it != m_inOrder.rend(); ++it) {
            if (n != *it)
                return Fail("Predecessor walk differs from the in-order walk");
            n = m_tree.Predecessor(n);
        }
        if (n != m_nil)
            return Fail("Predecessor of the smallest node is not the sentinel");
        return ::testing::AssertionSuccess();
    }

private:
    // The subtree's black height, or -1 after recording an error.
    int Walk(ZRBNode* node)
    {
        if (node == m_nil)
            return 1;
        for (ZRBNode* child : {node->left, node->right}) {
            // The sentinel is left out because its parent link points to itself, not to the nodes
            // that share it.
            if (child != m_nil && child->parent != node)
                return Error("child's parent link is wrong");
            if (node->red && child->red)
                return Error("red node with a red child");
        }
        const int left = Walk(node->left);
        if (left < 0)
            return -1;
        // Recorded between the two subtrees, which puts the nodes in ascending order if the tree
        // is right.
        m_inOrder.push_back(node);
        const int right = Walk(node->right);
        if (right < 0)
            return -1;
        if (left != right)
            return Error("black heights differ");
        // The sentinel's size of 0 makes the rule hold at the leaves too: 0 + 0 + 1 = 1.
        if (node->size != node->left->size + node->right->size + 1)
            return Error("subtree size is not 1 + the children's sizes");
        // The sentinel counts as 1, a black node adds 1 and a red one adds nothing, so a lone
        // black root has height 2. Equal heights on both sides, with no red node under a red one,
        // keep the tree balanced.
        return left + (node->red ? 0 : 1);
    }

    int Error(const char* text)
    {
        m_error = text;
        return -1;
    }

    ::testing::AssertionResult Fail(const std::string& text)
    {
        return ::testing::AssertionFailure() << text;
    }

    const XSortedListBase& m_tree;
    ZRBNode* m_nil;
    // Filled by Walk and not cleared, so a checker is good for one Check; ValidTree makes a new
    // one for each call.
    std::vector<ZRBNode*> m_inOrder;
    std::string m_error;
};

::testing::AssertionResult ValidTree(const XSortedListBase& tree)
{
    return TreeChecker(tree).Check();
}

// The nodes from the smallest on, by Successor (bounded, in case the tree is bad).
std::vector<ZRBNode*> Nodes(const XSortedListBase& tree)
{
    std::vector<ZRBNode*> nodes;
    // At most one node more than the count is taken, so a loop in the links cannot hang the test,
    // while a surplus node still shows as a difference.
    for (ZRBNode* n = tree.GetLeftmost();
         n != tree.GetSentinel() && int32_t(nodes.size()) <= tree.GetCount(); n = tree.Successor(n))
        nodes.push_back(n);
    return nodes;
}

std::vector<uint32_t> Values(const U32List& list)
{
    std::vector<uint32_t> values;
    for (ZRBNode* node : Nodes(list))
        values.push_back(static_cast<const U32List::Node*>(node)->value);
    return values;
}

class SortedList : public ::testing::Test
{
protected:
    void SetUp() override { SetRandomState(0x2468ACE1u); }
    void TearDown() override { SetRandomState(0); }
};

TEST_F(SortedList, InOrderInsertAndRemovingEverySecondKeepTheTreeValid)
{
    U32List list;
    // Ascending keys put each new node at the far right, which would turn an unbalanced tree into
    // a chain, so the balancing is at work all the way.
    for (uint32_t v = 1; v <= 1000; ++v) {
        list.Insert(v);
        ASSERT_TRUE(ValidTree(list)) << "after inserting " << v;
    }
    for (uint32_t v = 2; v <= 1000; v += 2) {
        list.Remove(v);
        ASSERT_TRUE(ValidTree(list)) << "after removing " << v;
    }
    std::vector<uint32_t> expected;
    for (uint32_t v = 1; v <= 1000; v += 2)
        expected.push_back(v);
    EXPECT_EQ(Values(list), expected);
    EXPECT_EQ(list.GetAt(static_cast<U32List::Position>(list.GetLeftmost())), 1u);
    EXPECT_EQ(list.GetAt(list.GetTailPosition()), 999u);
}

TEST_F(SortedList, RandomSequenceWithEqualKeysMatchesAMultiset)
{
    std::mt19937 rng(20240601);
    U32List list;
    std::multiset<uint32_t> model;
    for (int step = 0; step < 4000; ++step) {
        // Only 150 different values over 4000 steps make equal keys common, and the fixed seed
        // makes a failing step repeatable.
        const uint32_t value = rng() % 150;
        const int op = int(rng() % 10);
        // Half of the steps insert, three in ten remove by value and two in ten by position. An
        // empty model forces an insertion, so the modulo by nodes.size() below cannot divide by
        // zero.
        if (op < 5 || model.empty()) {
            list.Insert(value);
            model.insert(value);
        } else if (op < 8) {
            // The value may be absent, and then the list must stay as it is. The model erases
            // through an iterator because erasing by value would take all equal entries, while
            // Remove takes one.
            list.Remove(value);
            if (auto it = model.find(value); it != model.end())
                model.erase(it);
        } else {
            // Remove by position: the node at a random place of the walk.
            const std::vector<ZRBNode*> nodes = Nodes(list);
            ZRBNode* node = nodes[rng() % nodes.size()];
            // The value is read before the node is removed. Any equal entry of the model will do,
            // since only values are compared.
            model.erase(model.find(static_cast<U32List::Node*>(node)->value));
            list.RemoveNode(node);
        }
        ASSERT_TRUE(ValidTree(list)) << "step " << step;
        ASSERT_EQ(Values(list), std::vector<uint32_t>(model.begin(), model.end()))
            << "step " << step;
    }
}

TEST_F(SortedList, ComparesValuesUnsigned)
{
    U32List list;
    // As signed numbers, 0xFFFFFFFF and 0x80000000 would be negative and come before 1.
    list.Insert(0xFFFFFFFFu);
    list.Insert(1);
    list.Insert(0x80000000u);
    EXPECT_EQ(Values(list), (std::vector<uint32_t>{1, 0x80000000u, 0xFFFFFFFFu}));
}

TEST_F(SortedList, EqualKeysAreAllKeptAndFound)
{
    U32List list;
    // Forty 7s go in among fourteen 3s and twenty-six 11s, so there are smaller and larger keys
    // around the run of equal ones while it grows.
    for (int i = 0; i < 40; ++i) {
        list.Insert(7);
        list.Insert(uint32_t(i % 3 == 0 ? 3 : 11));
        ASSERT_TRUE(ValidTree(list));
    }
    EXPECT_EQ(list.GetCount(), 80);
    U32List::Position found = list.Find(7);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(list.GetAt(found), 7u);
    EXPECT_EQ(list.Find(5), nullptr);
    // Each call takes out a single 7, so it needs forty of them, and the 40 other values remain.
    for (int i = 0; i < 40; ++i) {
        list.Remove(7);
        ASSERT_TRUE(ValidTree(list));
    }
    EXPECT_EQ(list.Find(7), nullptr);
    EXPECT_EQ(list.GetCount(), 40);
}

TEST_F(SortedList, LeftmostAndRightmostFollowRemovalsToAnEmptyTree)
{
    U32List list;
    for (uint32_t v : {50, 20, 80, 10, 30, 70, 90})
        list.Insert(v);
    std::vector<uint32_t> lows, highs;
    // Each round takes one node from either end: 10 and 90 first, then 20 and 80, then 30 and 70.
    // That leaves 50 alone, both leftmost and rightmost.
    while (list.GetCount() > 1) {
        list.RemoveNode(list.GetLeftmost());
        ASSERT_TRUE(ValidTree(list));
        lows.push_back(list.GetAt(static_cast<U32List::Position>(list.GetLeftmost())));
        list.RemoveNode(list.GetRightmost());
        ASSERT_TRUE(ValidTree(list));
        highs.push_back(list.GetAt(list.GetTailPosition()));
    }
    EXPECT_EQ(lows, (std::vector<uint32_t>{20, 30, 50}));
    EXPECT_EQ(highs, (std::vector<uint32_t>{80, 70, 50}));
    list.RemoveNode(list.GetRightmost());
    EXPECT_TRUE(ValidTree(list));
    EXPECT_EQ(list.GetRoot(), list.GetSentinel());
    // A typed position is null where the base class would give the sentinel.
    EXPECT_EQ(list.GetTailPosition(), nullptr);
}

TEST_F(SortedList, GetNextAndGetPrevEndWithNull)
{
    U32List list;
    for (uint32_t v : {5, 1, 3})
        list.Insert(v);
    // GetNext and GetPrev return the value at pos and move pos on, to null past the last node, so
    // the loops have no step of their own.
    std::vector<uint32_t> forward, backward;
    for (auto pos = static_cast<U32List::Position>(list.GetLeftmost()); pos != nullptr;)
        forward.push_back(list.GetNext(pos));
    for (U32List::Position pos = list.GetTailPosition(); pos != nullptr;)
        backward.push_back(list.GetPrev(pos));
    EXPECT_EQ(forward, (std::vector<uint32_t>{1, 3, 5}));
    EXPECT_EQ(backward, (std::vector<uint32_t>{5, 3, 1}));
}

TEST_F(SortedList, SizesGoBeyondFifteenBits)
{
    U32List list;
    // 7919 has no common factor with 40000, so the products modulo 40000 give each value from 0 to
    // 39999 exactly once, in scattered order. The largest product, about 317 million, fits 32
    // bits.
    for (uint32_t v = 0; v < 40000; ++v)
        list.Insert(v * 7919u % 40000u);
    ASSERT_TRUE(ValidTree(list));
    EXPECT_EQ(list.GetRoot()->size, 40000);
    for (uint32_t v = 0; v < 40000; v += 3)
        list.Remove(v);
    EXPECT_TRUE(ValidTree(list));
}

TEST_F(SortedList, FailedInsertLeavesTheTreeUnchanged)
{
    // A comparison that throws part-way down the tree.
    struct Picky : XSortedList<uint32_t>
    {
        int32_t CompareValues(const uint32_t* a, const uint32_t* b) const override
        {
            // This relies on the new value being passed as a and the stored one as b. Values up to
            // 60 never meet the condition, so the list fills normally.
            if (*a == 666 && *b < 30)
                throw std::runtime_error("cannot compare");
            return XSortedList<uint32_t>::CompareValues(a, b);
        }
    };
    Picky list;
    for (uint32_t v = 1; v <= 60; ++v)
        list.Insert(v);
    const std::vector<uint32_t> before = Values(list);
    EXPECT_THROW(list.Insert(666), std::runtime_error);
    EXPECT_TRUE(ValidTree(list));
    EXPECT_EQ(Values(list), before);

    bool threw = false;
    {
        kvtest::FailingAllocations fail;
        try {
            // 30 is in the list already, but equal keys are allowed, so only the failed allocation
            // can stop this insertion.
            list.Insert(30);
        } catch (const std::bad_alloc&) {
            threw = true;
        }
    }
    EXPECT_TRUE(threw);
    EXPECT_TRUE(ValidTree(list));
    EXPECT_EQ(Values(list), before);
}

TEST_F(SortedList, DestructorDeletesEveryNode)
{
    // The use count tells how many nodes are alive: one for this pointer plus 100 copies gives
    // 101, and the clone makes 102. Being back at 1 after the scope shows that each node was
    // deleted.
    auto value = std::make_shared<int>(1);
    {
        XSortedList<std::shared_ptr<int>> list;
        for (int i = 0; i < 100; ++i)
            list.Insert(value);
        EXPECT_EQ(value.use_count(), 101);
        ZRBNode* clone = list.CloneNode(list.GetRoot());
        EXPECT_EQ(value.use_count(), 102);
        // The clone is not linked into the tree, so the list does not delete it and the test has
        // to.
        delete clone;
    }
    EXPECT_EQ(value.use_count(), 1);
}

// Offers just < and ==, so the pointer lists must manage with these two.
struct Layer
{
    int16_t number;
    bool operator<(const Layer& other) const { return number < other.number; }
    bool operator==(const Layer& other) const { return number == other.number; }
};

TEST_F(SortedList, PointerHelperOrdersByThePointedObjects)
{
    Layer layers[] = {{5}, {1}, {3}, {9}, {3}};
    ZSortedPtrListHelper<Layer> list;
    // The loop variable has to be a reference: the list keeps the addresses, and they must be
    // those of the array's elements, not of a copy.
    for (Layer& layer : layers)
        list.Insert(&layer);
    ASSERT_TRUE(ValidTree(list));
    std::vector<int> numbers;
    for (auto pos = list.GetTailPosition(); pos != nullptr;)
        numbers.push_back(list.GetPrev(pos)->number);
    EXPECT_EQ(numbers, (std::vector<int>{9, 5, 3, 3, 1}));
    // The probe is another object with the same number, so finding layers[3] shows that Find
    // compares the objects and not their addresses.
    Layer probe{9};
    auto found = list.Find(&probe);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(list.GetAt(found), &layers[3]);
}

TEST_F(SortedList, PointerFrontEnds)
{
    Layer layers[] = {{4}, {2}, {8}};

    XSortedPtrList<Layer> byObject;
    for (Layer& layer : layers)
        byObject.Insert(&layer);
    std::vector<int> numbers;
    for (auto pos = byObject.GetTailPosition(); pos != nullptr;)
        numbers.push_back(byObject.GetPrev(pos)->number);
    EXPECT_EQ(numbers, (std::vector<int>{8, 4, 2}));
    Layer probe{4};
    // Removal goes by equality too: the probe was not inserted itself, yet the stored layer with
    // number 4 goes.
    byObject.Remove(&probe);
    EXPECT_EQ(byObject.Find(&probe), nullptr);

    // Ordered by address instead.
    XSortedByPtrList<Layer> byAddress;
    // Addresses rise with the index within an array, so the order is 0, 1, 2 however the layers
    // are inserted, and the walk from the tail gives it backwards. The numbers 4, 2, 8 would give
    // another order.
    byAddress.Insert(&layers[2]);
    byAddress.Insert(&layers[0]);
    byAddress.Insert(&layers[1]);
    std::vector<Layer*> order;
    for (auto pos = byAddress.GetTailPosition(); pos != nullptr;)
        order.push_back(byAddress.GetPrev(pos));
    EXPECT_EQ(order, (std::vector<Layer*>{&layers[2], &layers[1], &layers[0]}));
}

} // namespace
