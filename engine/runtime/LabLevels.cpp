/*
 * Grades scores by counting the thresholds that lie above them. The lab getters take their score
 * from a fixed word of the preferences record and pass it to LevelOf, which answers 8 while levels
 * are off.
 */
#include "engine/runtime/LabLevels.h"

#include "engine/runtime/CoreApi.h"

const int16_t CLabLevels::kTableA[8] = {77, 62, 52, 42, 32, 22, 12, 2};
const int16_t CLabLevels::kTableB[8] = {77, 62, 52, 42, 32, 22, 12, 2};
const int16_t CLabLevels::kTableC[8] = {77, 62, 52, 42, 32, 22, 12, 2};

namespace {

// A word of the product's record; 0 when the record is shorter.
uint16_t RecordWord(int index)
{
    uint16_t size = 0;
    const auto* record = static_cast<const uint16_t*>(GetAppPrefsRecord(&size));
    // The size is compared in bytes: word 2 needs a record of at least 6.
    if (!record || size < (index + 1) * 2)
        return 0;
    return record[index];
}

} // namespace

bool CLabLevels::LevelsActive()
{
    return RecordWord(2) != 0;
}

int16_t CLabLevels::LevelOf(int16_t score, const int16_t (&table)[8])
{
    if (!LevelsActive())
        return 8;
    // The table must descend. For 45 the entries 77, 62 and 52 lie above, so the level is 8 - 3 =
    // 5; a score equal to a threshold has reached it.
    int16_t above = 0;
    while (above < 8 && table[above] > score)
        ++above;
    return static_cast<int16_t>(8 - above);
}

int16_t CLabLevels::IsLevelScore(int16_t score)
{
    if (!LevelsActive())
        return 0;
    for (int16_t threshold : kTableA)
        if (threshold == score)
            return 1;
    return 0;
}

int16_t CLabLevels::GetLevelsToGo(int16_t score)
{
    return static_cast<int16_t>(8 - LevelOf(score, kTableA));
}

int16_t CLabLevels::GetLab4Level()
{
    return LevelOf(static_cast<int16_t>(RecordWord(15)), kTableA);
}

int16_t CLabLevels::GetLab3Level()
{
    return LevelOf(static_cast<int16_t>(RecordWord(12)), kTableB);
}

int16_t CLabLevels::GetLab2Level()
{
    return LevelOf(static_cast<int16_t>(RecordWord(9)), kTableC);
}
