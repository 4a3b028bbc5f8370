#include "labs/rovar/challenge/ChallengeContent.h"

bool IntListBody(const uint8_t* data, size_t size, const uint8_t** body, size_t* bodySize)
{
    *body = nullptr;
    *bodySize = 0;
    if (!data || size < 2)
        return false;
    const int16_t words = static_cast<int16_t>(data[0] | data[1] << 8);
    if (words < 0 || size < 2 + 2 * static_cast<size_t>(words))
        return false;
    *body = data + 2;
    *bodySize = 2 * static_cast<size_t>(words);
    return true;
}
