#pragma once

// The flat scanning API: modules and framework items build the scan list of
// switch-access scanning and control the scanner through these functions.
// Items are made in module coordinates and addressed afterwards by the node
// index the add functions return. The same group holds the switches of the
// two engine hot keys and the tests of the Alt and Ctrl keys.
//
// Every add function takes a node index first (-1 appends; another index
// replaces the item in that node) and ends with the item's clear-first and
// enabled flags. It answers the node index, or -1 when the index is not a
// node of the list or the list is full; the item is then not kept.

#include "engine/runtime/CoreTypes.h"

#include <cstdint>

class CCorAnim;
class CText;

int16_t AddScanAnim(int16_t index, CCorAnim* anim, int16_t xOffset, int16_t yOffset,
                    int16_t clearFirst, int16_t enabled);
// The static in slot staticId - 1.
int16_t AddScanStatic(int16_t index, int16_t staticId, int16_t xOffset, int16_t yOffset,
                      int16_t clearFirst, int16_t enabled);
int16_t AddScanSpot(int16_t index, int16_t spotId, int16_t xOffset, int16_t yOffset,
                    int16_t clearFirst, int16_t enabled);
int16_t AddScanText(int16_t index, CText* text, int16_t xOffset, int16_t yOffset,
                    int16_t clearFirst, int16_t enabled);
int16_t AddScanText(int16_t index, CText* text, int16_t xOffset, int16_t yOffset,
                    int16_t clearFirst, int16_t enabled);
int16_t AddScanPoint(int16_t index, int16_t x, int16_t y, int16_t clearFirst, int16_t enabled);
// The three control-bar icons; the node index of the last.
int16_t AddScanControlBar();
// An item that is never scannable, linked in after the left icon's item.
int16_t InsertScanNone();
void SetScanItemEnabled(int16_t index, int16_t enabled);
void ClearScanItems();
void SetScanHighlight(int16_t spriteId, int16_t xOffset, int16_t yOffset);
// A 16-bit count, then that many (from, to) byte pairs of palette offsets.
void SetScanHighlightColors(const uint8_t* table);
void SetScanWrapCallback(void (*callback)());
int32_t GetScanInterval();
int16_t GetCurrentScanItem();
BOOL IsScanningOn();
// Scanning is on and has something to highlight: the switch stands in for
// the mouse, and press tracking succeeds at once. While nothing can be
// highlighted the mouse works as it does without scanning.
BOOL IsScanningEngaged();
BOOL GetScanContinues();
void EnableScanning(int16_t enable);
void SuspendScanning();
void ResumeScanning();
// A module entry forgets the control-bar items of the module before.
void ResetScanControlBarItems();
// Forgets a suspension and the control-bar items (the engine's start-up).
void ResetScanningSuspension();
BOOL IsAltKeyDown();
BOOL IsControlKeyDown();
