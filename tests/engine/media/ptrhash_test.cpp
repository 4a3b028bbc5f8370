#include "engine/media/CPtrHash.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Values are ints owned by the test; the table may let go of any value not
// in `kept`.
class TestHash : public CPtrHash
{
public:
    int OnDelete(void* value) override
    {
        asked.push_back(*static_cast<int*>(value));
        return kept.count(value) ? 0 : 1;
    }
    std::set<void*> kept;
    std::vector<int> asked;
};

TEST(PtrHash, LaterEntriesOfAKeyShadowEarlierOnes)
{
    TestHash h;
    ASSERT_EQ(h.Init(100), 1);
    int a = 1, b = 2;
    ASSERT_EQ(h.Add(4001, &a), 1);
    ASSERT_EQ(h.Add(4001, &b), 1);
    EXPECT_EQ(h.Find(4001), &b);
    EXPECT_EQ(h.Remove(4001), 1);
    EXPECT_EQ(h.Find(4001), &a);
    EXPECT_EQ(h.Remove(4001), 1);
    EXPECT_EQ(h.Find(4001), nullptr);
    EXPECT_EQ(h.Remove(4001), 0);
    EXPECT_EQ(h.HashKey(4001), 1u);
}

TEST(PtrHash, DeleteOffersEveryEntryOfTheRangeToItsOwner)
{
    TestHash h;
    ASSERT_EQ(h.Init(4), 1);
    // Keys 1, 5 and 9 share a bucket, so unlinking is tested at the head,
    // the middle and the end of a chain.
    int v[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    h.Add(5, &v[0]);
    h.Add(1, &v[1]);
    h.Add(5, &v[2]);
    h.Add(9, &v[3]);
    h.Add(5, &v[4]);
    h.Add(6, &v[5]);
    h.kept.insert(&v[2]);

    EXPECT_EQ(h.Delete(5, 5), 1);
    EXPECT_EQ(std::multiset<int>(h.asked.begin(), h.asked.end()), (std::multiset<int>{0, 2, 4}));
    EXPECT_EQ(h.Find(5), &v[2]); // its owner kept it
    EXPECT_EQ(h.Find(1), &v[1]);
    EXPECT_EQ(h.Find(9), &v[3]);
    EXPECT_EQ(h.Find(6), &v[5]);

    h.kept.clear();
    EXPECT_EQ(h.Delete(0, 100), 1);
    for (int key : {1, 5, 6, 9})
        EXPECT_EQ(h.Find(key), nullptr) << key;
}

TEST(PtrHash, ATableWithoutBucketsFindsNothingAndTakesNothing)
{
    TestHash h;
    int a = 1, kept = 2;
    EXPECT_EQ(h.Find(3), nullptr);
    EXPECT_EQ(h.Add(3, &a), 0);
    EXPECT_EQ(h.Init(0), 0);

    ASSERT_EQ(h.Init(10), 1);
    EXPECT_EQ(h.Init(20), 0); // buckets already there: kept as they are
    EXPECT_EQ(h.GetBucketCount(), 10u);
    int stray = 3;
    h.Add(3, &a);
    h.Add(13, &kept);
    h.Add(-7, &stray);
    h.kept.insert(&kept);
    h.RemoveAll();
    EXPECT_EQ(h.GetBucketCount(), 0u);
    // Every entry is offered to its owner, a stray negative key's too.
    EXPECT_EQ(std::multiset<int>(h.asked.begin(), h.asked.end()), (std::multiset<int>{1, 2, 3}));

    // Used after RemoveAll until Init runs again.
    EXPECT_EQ(h.Find(3), nullptr);
    EXPECT_EQ(h.Find(13), nullptr);
    EXPECT_EQ(h.Add(3, &a), 0);
    EXPECT_EQ(h.Remove(3), 0);
    EXPECT_EQ(h.Delete(0, 100), 1);

    ASSERT_EQ(h.Init(10), 1);
    ASSERT_EQ(h.Add(3, &a), 1);
    EXPECT_EQ(h.Find(3), &a);
}

} // namespace
