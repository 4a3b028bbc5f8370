/*
 * Parses a counted list of 16-bit words and offers views of it that never reach past the words
 * held. The spans point into the list, so it must outlive them.
 */
#include "engine/runtime/IntList.h"

#include "platform/byteorder.h"

#include <algorithm>

bool IntList::Whole() const
{
    return hasCount && Count() >= 0 && held.size() >= size_t(Count());
}

std::span<const int16_t> IntList::Counted() const
{
    // A count of 5 with 3 words held gives 3.
    const size_t n = Count() > 0 ? std::min(size_t(Count()), held.size()) : 0;
    return std::span<const int16_t>(held).first(n);
}

std::span<const int16_t> IntList::CountedUnsigned() const
{
    return std::span<const int16_t>(held).first(std::min(size_t(countWord), held.size()));
}

IntList ParseIntList(const uint8_t* data, size_t size)
{
    IntList list;
    if (!data || size < 2)
        return list;
    list.hasCount = true;
    list.countWord = platform::LoadU16LE(data);
    // Seven bytes give (7 - 2) / 2 = 2 words.
    const size_t words = (size - 2) / 2;
    list.held.reserve(words);
    for (size_t i = 0; i < words; ++i)
        list.held.push_back(static_cast<int16_t>(platform::LoadU16LE(data + 2 + 2 * i)));
    return list;
}
