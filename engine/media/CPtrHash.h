#pragma once

#include <cstdint>

// A hash table from a nonnegative 32-bit key (a resource id) to a pointer.
// A key may be filed more than once; look-ups find the latest. Whether an
// entry may go is the subclass's decision (OnDelete), which also disposes of
// the value when it says yes.
class CPtrHash
{
public:
    CPtrHash() = default;
    // Frees the buckets and the entries still filed; the values are left to
    // their owners.
    virtual ~CPtrHash();
    CPtrHash(const CPtrHash&) = delete;
    CPtrHash& operator=(const CPtrHash&) = delete;

    // Deletes every entry OnDelete lets go, then the buckets; the table is
    // unusable (look-ups find nothing, adds fail) until Init runs again.
    virtual void RemoveAll();
    // Nonzero when the entry holding this value may be removed.
    virtual int OnDelete(void* value) = 0;

    // 1 on success; 0 when out of memory, for a count of 0, or when the
    // table has buckets already (they are kept).
    int Init(uint32_t bucketCount);
    uint32_t HashKey(int32_t key) const;
    void* Find(int32_t key) const;
    // Files a new entry in front of the key's others; 0 when out of memory
    // or when the table has no buckets.
    int Add(int32_t key, void* value);
    // Offers the first entry of the key for deletion; 0 when there is none.
    int Remove(int32_t key);
    // Offers every entry of the key range (both ends included) for deletion.
    int Delete(int32_t first, int32_t last);

    uint32_t GetBucketCount() const { return m_bucketCount; }

private:
    struct Entry
    {
        int32_t key;
        void* value;
        Entry* next;
        Entry* prev;
    };

    bool DeleteEntry(uint32_t bucket, Entry* entry);
    void FreeBuckets();

    Entry** m_buckets = nullptr;
    uint32_t m_bucketCount = 0;
};
