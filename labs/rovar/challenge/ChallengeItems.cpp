/*
 * Turns two raw binary items, a hint's label table and the topic table, into members by reading
 * 16-bit words at byte offsets. Both loaders clear the old contents first, so a failed load leaves
 * nothing stale. The label loader keeps whatever whole entries fit, while the topic loader takes
 * all of its counted entries or none.
 */
#include "labs/rovar/challenge/ChallengeItems.h"

#include <algorithm>

namespace {

int16_t WordAt(const uint8_t* p, size_t offset)
{
    // The low byte comes first: bytes 0xFE 0xFF give -2.
    return static_cast<int16_t>(p[offset] | (p[offset + 1] << 8));
}

} // namespace

SChallengeLabels::SChallengeLabels()
{
    for (auto& e : entries)
        e.fill(-1);
}

bool SChallengeLabels::Load(const uint8_t* data, size_t size)
{
    *this = SChallengeLabels();
    if (!data || size < 6)
        return false;
    lead[0] = WordAt(data, 0);
    lead[1] = WordAt(data, 2);
    const int count = std::clamp<int>(WordAt(data, 4), 0, kEntries);
    // A count of 12 is clamped to 10, but a 30-byte item holds (30 - 6) / 8 = 3 entries, so three
    // are read.
    const int held = static_cast<int>((size - 6) / 8);
    for (int i = 0; i < std::min(count, held); ++i)
        for (int w = 0; w < 4; ++w)
            entries[i][w] = WordAt(data, 6 + 8 * i + 2 * w);
    return true;
}

bool CChallengeTopics::Load(const uint8_t* data, size_t size)
{
    mEntries.clear();
    if (!data || size < 2)
        return false;
    const int count = WordAt(data, 0);
    if (count < 0 || size < 2 + static_cast<size_t>(count) * 8)
        return false;
    for (int i = 0; i < count; ++i) {
        const size_t at = 2 + 8 * static_cast<size_t>(i);
        // The entry's first word is skipped; a topic is known by its position, topic 1 being entry
        // 0.
        mEntries.push_back({WordAt(data, at + 2), WordAt(data, at + 4), WordAt(data, at + 6)});
    }
    return true;
}

bool CChallengeTopics::Has(int16_t topic) const
{
    return topic >= 1 && topic <= static_cast<int>(mEntries.size());
}

int16_t CChallengeTopics::Clip(int16_t topic) const
{
    return Has(topic) ? mEntries[topic - 1].clip : int16_t{-1};
}

int16_t CChallengeTopics::PanelId(int16_t topic) const
{
    return Has(topic) ? mEntries[topic - 1].panel : int16_t{-1};
}

int16_t CChallengeTopics::GetTopicPanelId(int16_t topic) const
{
    const int16_t id = PanelId(topic);
    return id == -1 ? int16_t{1} : id;
}

int16_t CChallengeTopics::NameIndex(int16_t topic) const
{
    return Has(topic) ? mEntries[topic - 1].name : int16_t{-1};
}
