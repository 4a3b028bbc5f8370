#pragma once

#include "engine/media/ResTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// A hint's label table: two leading words and ten entries of an angle word,
// grid dx, grid dy and a hint flag. Entry L-1 belongs to label L; entries a
// hint does not fill are four -1 words, so their labels are left out.
struct SChallengeLabels
{
    static constexpr int kEntries = 10;

    std::array<int16_t, 2> lead{};
    std::array<std::array<int16_t, 4>, kEntries> entries{};

    SChallengeLabels();
    // An 'HNF' item; entries beyond the ten or beyond the item's bytes are
    // left out. False, with every entry empty, when the item is too short
    // for its header.
    bool Load(const uint8_t* data, size_t size);
    const int16_t* Table() const { return entries[0].data(); }
    static constexpr size_t TableEntries() { return kEntries; }
};

inline constexpr uint32_t kResTypeHint = MakeResType("HNF");

// The resource id of hint `n` (1 to 6) of challenge `challengeId`.
constexpr int16_t HintItemId(int16_t challengeId, int16_t n)
{
    return static_cast<int16_t>(4000 + 10 * challengeId + n);
}

// The key base of the phrases that describe a task, by its movable parts
// and its targets; a pick of a phrase picker is added to it.
constexpr int16_t TaskPhraseBase(int16_t movableParts, int16_t targets)
{
    if (targets == 1)
        return movableParts == 1 ? 4280 : (movableParts >= 2 ? 4283 : 4289);
    if (movableParts == 1 && targets > 1)
        return 4286;
    return 4289;
}

// The topic table: per topic its introducing clip, its slide-in panel and
// the index of its name. Topics without an entry have none of them.
class CChallengeTopics
{
public:
    bool Load(const uint8_t* data, size_t size);

    bool Has(int16_t topic) const;
    int16_t Clip(int16_t topic) const;
    int16_t PanelId(int16_t topic) const; // -1: none
    // The panel the table screen shows for a topic: panel 1 when it has none.
    int16_t GetTopicPanelId(int16_t topic) const;
    int16_t NameIndex(int16_t topic) const;

private:
    struct Entry
    {
        int16_t clip = -1;
        int16_t panel = -1;
        int16_t name = -1;
    };
    std::vector<Entry> mEntries;
};
