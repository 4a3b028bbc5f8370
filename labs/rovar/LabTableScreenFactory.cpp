/*
 * Hands back null on each call, so the lab runs without a table.
 */
#include "labs/rovar/LabTableScreen.h"

std::unique_ptr<ILabTableScreen> CreateLabTableScreen()
{
    return nullptr;
}
