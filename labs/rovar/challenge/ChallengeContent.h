#pragma once

// Where the challenge activities' tables lie among the lab's items. Each is
// an 'IN#' item: the item's own word count, then the table as it is read.

#include <cstddef>
#include <cstdint>

inline constexpr int16_t kChallengeTableId = 4450;
inline constexpr int16_t kTopicTableId = 4451;
// The narrator's clip bank: a count, then (picture sequence, length) pairs.
inline constexpr int16_t kNarratorClipBankId = 4453;
// The gags' scenes: a count, then entries of a type, five (speaker, sound)
// pairs and a spare word.
inline constexpr int16_t kGagSceneTableId = 4454;

// The table inside an 'IN#' item. False when the item is shorter than its
// word count says or the count is negative.
bool IntListBody(const uint8_t* data, size_t size, const uint8_t** body, size_t* bodySize);
