#pragma once

// The flat text functions modules call: module coordinates and engine colour
// codes in, text objects of the application's text list out. Every change
// marks the text's area dirty, so it reaches the screen at the next update.
// A null text object makes a function do nothing (or answer 0).

#include "engine/media/SurfaceTypes.h"

#include <cstddef>
#include <cstdint>

class CText;

void SetTextFontId(int16_t fontId);
void SetTextColors(int16_t foreCode, int16_t backCode, uint16_t mode);
int16_t MeasureText(const char* text);
int16_t GetTextLineHeight();

// Rectangles in module coordinates, right and bottom exclusive.
CText* NewText(const char* text, DibRect moduleRect, uint16_t align);
void SetTextString(CText* text, const char* string);
void SetTextObjectColors(CText* text, int16_t foreCode, int16_t backCode);
void SetTextObjectMode(CText* text, uint16_t mode);
void SetTextRect(CText* text, DibRect moduleRect);
void OffsetText(CText* text, int16_t dx, int16_t dy);
void RedrawText(CText* text, uint16_t first, uint16_t last);
int16_t CountTextWords(CText* text);
// Word n (1-based) into a buffer of `size` bytes, cut to fit.
void GetTextWord(CText* text, int16_t n, char* out, size_t size);
void SetTextMarker(CText* text, int16_t flag);
void SetTextUserValue(CText* text, int16_t value);
void DeleteText(CText* text);
