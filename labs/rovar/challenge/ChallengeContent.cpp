/*
 * Finds the table words behind an integer-list item's leading count; the returned pointer looks
 * into the caller's data, which must outlive it.
 */
#include "labs/rovar/challenge/ChallengeContent.h"

#include "engine/runtime/IntList.h"

bool IntListBody(const uint8_t* data, size_t size, const uint8_t** body, size_t* bodySize)
{
    *body = nullptr;
    *bodySize = 0;
    const IntList list = ParseIntList(data, size);
    if (!list.Whole())
        return false;
    *body = data + 2;
    *bodySize = 2 * static_cast<size_t>(list.Count());
    return true;
}
