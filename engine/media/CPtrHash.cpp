/*
 * Keeps a chained hash table with one doubly linked list per bucket. Init allocates the zeroed
 * bucket array and must succeed before Add can file anything. Add puts a new entry at the head of
 * its chain, and Find and Remove walk from that head, so both meet the latest entry of a key
 * first. Remove and Delete unlink through DeleteEntry, which asks OnDelete; the destructor goes
 * straight to FreeBuckets.
 */
#include "engine/media/CPtrHash.h"

#include <cstdlib>

CPtrHash::~CPtrHash()
{
    FreeBuckets();
}

void CPtrHash::FreeBuckets()
{
    if (!m_buckets)
        return;
    // Entries OnDelete kept are freed with the buckets: nothing could reach
    // them afterwards.
    for (uint32_t b = 0; b < m_bucketCount; ++b) {
        Entry* e = m_buckets[b];
        while (e) {
            Entry* next = e->next;
            std::free(e);
            e = next;
        }
    }
    std::free(m_buckets);
    m_buckets = nullptr;
    m_bucketCount = 0;
}

void CPtrHash::RemoveAll()
{
    Delete(INT32_MIN, INT32_MAX);
    FreeBuckets();
}

int CPtrHash::Init(uint32_t bucketCount)
{
    if (m_buckets || bucketCount == 0)
        return 0;
    m_buckets = static_cast<Entry**>(std::calloc(bucketCount, sizeof(Entry*)));
    if (!m_buckets)
        return 0;
    m_bucketCount = bucketCount;
    return 1;
}

// The result is below m_bucketCount, or 0 without buckets. With 16 buckets, key -1 becomes
// 4294967295 and lands in bucket 15.
uint32_t CPtrHash::HashKey(int32_t key) const
{
    // The unsigned view keeps a stray negative key inside the table.
    return m_bucketCount ? static_cast<uint32_t>(key) % m_bucketCount : 0;
}

void* CPtrHash::Find(int32_t key) const
{
    if (!m_buckets)
        return nullptr;
    for (Entry* e = m_buckets[HashKey(key)]; e; e = e->next)
        if (e->key == key)
            return e->value;
    return nullptr;
}

int CPtrHash::Add(int32_t key, void* value)
{
    if (!m_buckets)
        return 0;
    auto* e = static_cast<Entry*>(std::malloc(sizeof(Entry)));
    if (!e)
        return 0;
    const uint32_t b = HashKey(key);
    e->key = key;
    e->value = value;
    e->prev = nullptr;
    e->next = m_buckets[b];
    if (e->next)
        e->next->prev = e;
    m_buckets[b] = e;
    return 1;
}

// OnDelete is asked before any link changes, so a refusal leaves the chain as it was. The bucket
// must be the entry's own, because its head is rewritten when the entry has no prev.
bool CPtrHash::DeleteEntry(uint32_t bucket, Entry* entry)
{
    if (!OnDelete(entry->value))
        return false;
    if (entry->prev)
        entry->prev->next = entry->next;
    else
        m_buckets[bucket] = entry->next;
    if (entry->next)
        entry->next->prev = entry->prev;
    std::free(entry);
    return true;
}

int CPtrHash::Remove(int32_t key)
{
    if (!m_buckets)
        return 0;
    const uint32_t b = HashKey(key);
    for (Entry* e = m_buckets[b]; e; e = e->next) {
        if (e->key == key) {
            // The result is 1 even when OnDelete keeps the entry: it reports a match, not a
            // deletion.
            DeleteEntry(b, e);
            return 1;
        }
    }
    return 0;
}

int CPtrHash::Delete(int32_t first, int32_t last)
{
    if (!m_buckets)
        return 1;
    // Walks the entries rather than the keys: a range may span the whole
    // key space.
    for (uint32_t b = 0; b < m_bucketCount; ++b) {
        Entry* e = m_buckets[b];
        while (e) {
            // DeleteEntry may free e, so its successor is read first.
            Entry* next = e->next;
            if (e->key >= first && e->key <= last)
                DeleteEntry(b, e);
            e = next;
        }
    }
    return 1;
}
