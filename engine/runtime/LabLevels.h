#pragma once

// Turns a lab's score into a level from 0 to 8 against a table of eight
// thresholds, and tells whether levels are in use at all (word 2 of the
// product's preferences record).

#include <cstdint>

class CLabLevels
{
public:
    // 1 when levels are active and the score is one of the thresholds.
    static int16_t IsLevelScore(int16_t score);
    static int16_t GetLevelsToGo(int16_t score);
    static int16_t GetLab4Level();
    static int16_t GetLab3Level();
    static int16_t GetLab2Level();

    // Level of a score by a table; 8 while levels are not active.
    static int16_t LevelOf(int16_t score, const int16_t (&table)[8]);
    static bool LevelsActive();

    static const int16_t kTableA[8]; // the lab of module 4 and the flat functions
    static const int16_t kTableB[8]; // the lab of module 3
    static const int16_t kTableC[8]; // the lab of module 2
};
