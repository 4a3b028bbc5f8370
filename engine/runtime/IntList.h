#pragma once

// The one reader of 'IN#' word lists: a 16-bit count word, then that many
// 16-bit words, little-endian. Items do not always agree with their count
// (shorter, longer, a negative count, an odd last byte), and each user has
// its own answer to that; the reader keeps the count word and every whole
// word the item really holds, and the user picks its answer from the result.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct IntList
{
    // The item was there and could be read (LoadIntList only).
    bool found = false;
    // The item holds its count word; without it the count reads 0.
    bool hasCount = false;
    // The count word as stored.
    uint16_t countWord = 0;
    // Every whole word after the count word, whatever the count says; an odd
    // last byte is no word.
    std::vector<int16_t> held;

    // The count read as signed, as the lists' users mostly read it.
    int16_t Count() const { return static_cast<int16_t>(countWord); }
    // The count is not negative and the item holds at least that many words.
    bool Whole() const;
    // The count asks for more words than the item holds.
    bool Truncated() const { return Count() > 0 && held.size() < size_t(Count()); }
    // The words the signed count asks for, as many as the item holds; none
    // for a negative count.
    std::span<const int16_t> Counted() const;
    // The same with the count read unsigned (a negative count asks for up to
    // 65535 words).
    std::span<const int16_t> CountedUnsigned() const;
};

// The list in `size` bytes at `data` (null reads as empty).
IntList ParseIntList(const uint8_t* data, size_t size);
// The module's 'IN#' item `id`; `found` is false when it is missing or
// cannot be read.
IntList LoadIntList(int16_t id);
