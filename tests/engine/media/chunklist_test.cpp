#include "engine/media/CChunkList.h"
#include "engine/media/CResItem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

// Chunk memory with a fixed budget, so that "memory is short" happens when a
// test wants it. It also notes the listed-chunk count at every probe-sized
// request, which shows how much each purge took.
class BudgetMemory : public CChunkMemory
{
public:
    explicit BudgetMemory(size_t budget) : budget(budget) {}

    void* Allocate(uint32_t flags, size_t size) override
    {
        if (size == CChunkList::kReserveProbe)
            listedAtProbe.push_back(g_ChunkList.GetCount());
        if (used + size > budget)
            return nullptr;
        void* p = CChunkMemory::Allocate(flags, size);
        if (p) {
            used += size;
            sizes[p] = size;
        }
        return p;
    }
    void Free(void* block) override
    {
        auto it = sizes.find(block);
        ASSERT_NE(it, sizes.end()) << "block not from this memory";
        used -= it->second;
        sizes.erase(it);
        CChunkMemory::Free(block);
    }

    size_t budget;
    size_t used = 0;
    std::map<void*, size_t> sizes;
    std::vector<int32_t> listedAtProbe;
};

class ScopedChunkMemory
{
public:
    explicit ScopedChunkMemory(CChunkMemory& m) { SetChunkMemory(&m); }
    ~ScopedChunkMemory() { SetChunkMemory(nullptr); }
};

// A resource item whose data is a block of chunk memory.
class TestChunk : public CResItem
{
public:
    explicit TestChunk(int32_t id, size_t dataSize = 16) : CResItem(id)
    {
        SetPurgeable(1);
        if (dataSize)
            m_data = GetChunkMemory().Allocate(GMEM_MOVEABLE, dataSize);
    }
    ~TestChunk() override { CChunkList::FreeBlock(m_data); }

    void* GetData() override { return m_data; }
    void SetData(void* data) override { m_data = data; }
    void Purge() override
    {
        CChunkList::FreeBlock(m_data);
        m_data = nullptr;
        ++purges;
    }
    uint32_t GetResType() override { return 0x00545354; }
    int Load() override { return 1; }

    int purges = 0;

private:
    void* m_data = nullptr;
};

// A chunk that is not a resource item, for the id-range purge.
class PlainChunk : public CMemChunk
{
public:
    PlainChunk() : CMemChunk(1) { Alloc(8); }
    ~PlainChunk() override { std::free(m_data); }
    void* GetData() override { return m_data; }
    void SetData(void* data) override { m_data = data; }

private:
    void* m_data = nullptr;
};

class ChunkListTest : public ::testing::Test
{
protected:
    ~ChunkListTest() override
    {
        chunks.clear();
        EXPECT_EQ(g_ChunkList.GetCount(), 0);
    }

    // Lists n chunks with ids 1..n; chunk 1 ends up at the tail.
    void List(int n, size_t dataSize = 16)
    {
        for (int i = 0; i < n; ++i) {
            chunks.push_back(
                std::make_unique<TestChunk>(static_cast<int32_t>(chunks.size() + 1), dataSize));
            g_ChunkList.Touch(chunks.back().get());
        }
    }
    std::vector<int32_t> Order() const
    {
        std::vector<int32_t> ids;
        for (CMemChunk* c = g_ChunkList.GetHead(); c; c = CChunkList::GetNext(c))
            ids.push_back(static_cast<TestChunk*>(c)->GetResId());
        return ids;
    }
    TestChunk* Chunk(int id) { return chunks[static_cast<size_t>(id - 1)].get(); }

    std::vector<std::unique_ptr<TestChunk>> chunks;
};

TEST_F(ChunkListTest, KeepsChunksFromMostToLeastRecentlyUsed)
{
    List(4);
    EXPECT_EQ(Order(), (std::vector<int32_t>{4, 3, 2, 1}));
    EXPECT_EQ(g_ChunkList.GetTail(), Chunk(1));

    g_ChunkList.Touch(Chunk(2));
    EXPECT_EQ(Order(), (std::vector<int32_t>{2, 4, 3, 1}));
    EXPECT_EQ(g_ChunkList.MoveToFront(Chunk(1)), Chunk(1));
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 2, 4, 3}));

    g_ChunkList.Remove(Chunk(4));
    EXPECT_EQ(g_ChunkList.Find(Chunk(4)), nullptr);
    // Moving an unlisted chunk to the front leaves it out.
    EXPECT_EQ(g_ChunkList.MoveToFront(Chunk(4)), nullptr);
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 2, 3}));
    g_ChunkList.RemoveAt(g_ChunkList.Find(Chunk(2)));
    g_ChunkList.Remove(Chunk(2)); // not listed: nothing
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(g_ChunkList.GetCount(), 2);

    // A chunk deleted while listed leaves the list with it.
    chunks[0].reset();
    EXPECT_EQ(Order(), (std::vector<int32_t>{3}));
}

TEST_F(ChunkListTest, PurgeOldestTakesChunksFromTheTail)
{
    struct Case
    {
        int listed;
        int32_t count;
        int result;
        int left;
    };
    const Case cases[] = {
        {3, 3, 1, 2}, // a count below 4 purges one chunk
        {8, 4, 1, 4}, {8, 0, 1, 7}, {5, 10, 1, 0}, {0, 5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.listed << " listed, count " << c.count);
        List(c.listed);
        EXPECT_EQ(g_ChunkList.PurgeOldest(c.count), c.result);
        EXPECT_EQ(g_ChunkList.GetCount(), c.left);
        for (int id = 1; id <= c.listed; ++id) {
            const bool purged = id <= c.listed - c.left;
            EXPECT_EQ(g_ChunkList.Find(Chunk(id)) == nullptr, purged) << id;
            EXPECT_EQ(Chunk(id)->GetData() == nullptr, purged) << id;
        }
        chunks.clear();
    }
}

TEST_F(ChunkListTest, ALockedChunkLeavesTheListButKeepsItsData)
{
    List(3);
    Chunk(1)->SetPurgeable(0);
    EXPECT_EQ(g_ChunkList.PurgeOldest(1), 1);
    EXPECT_EQ(g_ChunkList.Find(Chunk(1)), nullptr);
    EXPECT_NE(Chunk(1)->GetData(), nullptr);
    EXPECT_EQ(Chunk(1)->purges, 0);
    // Listed again when it is next used.
    g_ChunkList.Touch(Chunk(1));
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 3, 2}));
}

TEST_F(ChunkListTest, PurgeRangeEmptiesTheListAndFreesOnlyTheRange)
{
    List(6);
    Chunk(4)->SetPurgeable(0);
    PlainChunk plain;
    g_ChunkList.Touch(&plain);

    EXPECT_EQ(g_ChunkList.PurgeRange(3, 5), 1);
    EXPECT_TRUE(g_ChunkList.IsEmpty());
    for (int id = 1; id <= 6; ++id) {
        const bool freed = id == 3 || id == 5;
        EXPECT_EQ(Chunk(id)->GetData() == nullptr, freed) << id;
    }
    EXPECT_NE(plain.GetData(), nullptr);
}

TEST_F(ChunkListTest, AllocationKeepsTheListBelowFiveHundredChunks)
{
    BudgetMemory memory(1u << 30);
    ScopedChunkMemory scope(memory);
    List(499, 0);
    void* block = g_ChunkList.Alloc(GMEM_MOVEABLE, 1000);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(g_ChunkList.GetCount(), 499);
    CChunkList::FreeBlock(block);

    List(1, 0);
    block = g_ChunkList.Alloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 1000);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(g_ChunkList.GetCount(), 400); // even a block that fits waits for a purge
    EXPECT_EQ(memory.listedAtProbe, (std::vector<int32_t>{499, 500, 400}));
    const auto* bytes = static_cast<const uint8_t*>(block);
    for (size_t i = 0; i < 1000; ++i)
        ASSERT_EQ(bytes[i], 0);
    CChunkList::FreeBlock(block);
    EXPECT_EQ(memory.used, 0u); // the probe went back each time
}

TEST_F(ChunkListTest, ShortMemoryPurgesAHundredAndThenHalves)
{
    // The block fits but never beside the probe, so every purge runs, and
    // the block comes from the last plain attempt once the list is empty.
    BudgetMemory memory(CChunkList::kReserveProbe);
    ScopedChunkMemory scope(memory);
    List(250, 0);
    void* block = g_ChunkList.Alloc(GMEM_MOVEABLE, 1000);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(g_ChunkList.IsEmpty());
    ASSERT_GE(memory.listedAtProbe.size(), 4u);
    EXPECT_EQ(std::vector<int32_t>(memory.listedAtProbe.begin(), memory.listedAtProbe.begin() + 4),
              (std::vector<int32_t>{250, 150, 75, 38}));
    EXPECT_EQ(memory.listedAtProbe.back(), 0);
    CChunkList::FreeBlock(block);
}

TEST_F(ChunkListTest, PurgedDataMakesRoomForTheBlock)
{
    // Ten chunks of 100,000 bytes fill the budget; a block of 50,000 needs
    // 450,000 free, which half of them give back.
    BudgetMemory memory(1000000);
    ScopedChunkMemory scope(memory);
    List(10, 100000);
    void* block = g_ChunkList.Alloc(GMEM_MOVEABLE, 50000);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(g_ChunkList.GetCount(), 5);
    EXPECT_EQ(Order(), (std::vector<int32_t>{10, 9, 8, 7, 6}));
    CChunkList::FreeBlock(block);
}

TEST_F(ChunkListTest, ABlockThatCannotFitGivesNull)
{
    BudgetMemory memory(100000);
    ScopedChunkMemory scope(memory);
    List(3, 10000);
    EXPECT_EQ(g_ChunkList.Alloc(GMEM_MOVEABLE, 200000), nullptr);
    EXPECT_TRUE(g_ChunkList.IsEmpty());
    EXPECT_EQ(memory.used, 0u);
}

TEST_F(ChunkListTest, CanAllocateMakesRoomAndGivesTheBlockBack)
{
    BudgetMemory memory(1000000);
    ScopedChunkMemory scope(memory);
    List(4, 100000);
    EXPECT_TRUE(g_ChunkList.CanAllocate(500000));
    EXPECT_LT(g_ChunkList.GetCount(), 4);
    EXPECT_EQ(memory.used, static_cast<size_t>(g_ChunkList.GetCount()) * 100000);
    // Only a block larger than all memory does not fit.
    EXPECT_FALSE(g_ChunkList.CanAllocate(1100000));
}

TEST(MemChunk, AllocHandsTheBlockToSetDataAndFreeDataClearsIt)
{
    PlainChunk chunk;
    void* first = chunk.GetData();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(chunk.FreeData(), 1);
    EXPECT_EQ(chunk.GetData(), nullptr);
    EXPECT_TRUE(chunk.Alloc(32));
    EXPECT_NE(chunk.GetData(), nullptr);
    EXPECT_EQ(chunk.SetPurgeable(0), &chunk);
    EXPECT_EQ(chunk.IsPurgeable(), 0);
}

} // namespace
