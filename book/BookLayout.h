#pragma once

// The book screen's geometry: every point and rectangle of the book's
// buttons, texts, demo area and scroll bar, defined once.

#include "engine/runtime/Geometry.h"

#include <array>

inline constexpr CPoint16 kBookZeroPoint{0, 0};
inline constexpr CRect16 kBookEmptyRect{0, 0, 0, 0};

// Title page: row r, column c of the progress pictures and their lamps.
inline constexpr int kBookTitleRows = 3;
inline constexpr int kBookTitleColumns = 8;
inline constexpr std::array<std::array<CPoint16, kBookTitleColumns>, kBookTitleRows>
    kBookTitlePicturePoints{{
        {{{61, 125},
          {127, 130},
          {210, 125},
          {273, 122},
          {356, 131},
          {427, 126},
          {507, 130},
          {577, 124}}},
        {{{62, 238},
          {139, 239},
          {209, 234},
          {291, 240},
          {351, 237},
          {446, 233},
          {511, 236},
          {596, 233}}},
        {{{52, 331},
          {122, 338},
          {204, 330},
          {275, 338},
          {357, 331},
          {427, 337},
          {508, 331},
          {580, 336}}},
    }};
inline constexpr std::array<std::array<CPoint16, kBookTitleColumns>, kBookTitleRows>
    kBookTitleLampPoints{{
        {{{65, 188},
          {141, 188},
          {217, 188},
          {294, 188},
          {370, 188},
          {446, 188},
          {522, 188},
          {599, 188}}},
        {{{65, 294},
          {141, 294},
          {217, 294},
          {294, 294},
          {370, 294},
          {446, 294},
          {522, 294},
          {599, 294}}},
        {{{65, 399},
          {141, 399},
          {217, 399},
          {294, 399},
          {370, 399},
          {446, 399},
          {522, 399},
          {599, 399}}},
    }};

// Buttons and tabs.
inline constexpr CPoint16 kBookExitPointSection{8, 428};
inline constexpr CPoint16 kBookExitPointTitle{14, 435};
inline constexpr CPoint16 kBookRovarTabPoint{3, 116};
inline constexpr CPoint16 kBookSoundTabPoint{3, 325};
inline constexpr CPoint16 kBookElecTabPoint{3, 221};
inline constexpr CPoint16 kBookTitleTabPoint{3, 11};
inline constexpr CPoint16 kBookPrintPoint{144, 8};
inline constexpr CPoint16 kBookBackPoint{145, 427};
inline constexpr CPoint16 kBookPrevPoint{211, 442};
inline constexpr CPoint16 kBookNextPoint{253, 443};
inline constexpr std::array<CPoint16, 4> kBookDemoButtonPoints{
    {{362, 317}, {362, 357}, {362, 395}, {362, 435}}};
inline constexpr CPoint16 kBookContentsPoint{196, 8};

// The notes frame's texts, on screen and while printing.
inline constexpr CPoint16 kBookCaretPoint{62, 85};
inline constexpr CPoint16 kBookTitleTextPoint{60, 53};
inline constexpr CPoint16 kBookTitleTextMargin{0, 0};
inline constexpr CPoint16 kBookTextPoint{60, 85};
inline constexpr CPoint16 kBookTextMargin{3, 0};
inline constexpr CRect16 kBookTextArea{60, 85, 245, 352};
inline constexpr CPoint16 kBookSeeAlsoPoint{60, 357};
inline constexpr CPoint16 kBookSeeAlsoMargin{3, 0};
inline constexpr CRect16 kBookNotesArea{60, 85, 245, 378};
inline constexpr CPoint16 kBookPrintTitlePoint{12, 12};
inline constexpr CPoint16 kBookPrintTextPoint{12, 44};
inline constexpr CRect16 kBookPrintNotesArea{12, 32, 291, 449};
inline constexpr CRect16 kBookPrintTextArea{12, 32, 291, 423};
inline constexpr CPoint16 kBookPrintSeeAlsoPoint{12, 430};
inline constexpr CPoint16 kBookUpperBorderPoint{60, 81};
inline constexpr CPoint16 kBookLowerBorderPoint{60, 352};

// Demo area.
inline constexpr CPoint16 kBookDemoSlotPoint{345, 21};
inline constexpr CPoint16 kBookDemoWindowPoint{355, 312};
inline constexpr std::array<CPoint16, 4> kBookDemoLabelPoints{
    {{396, 321}, {411, 359}, {424, 398}, {439, 439}}};
inline constexpr std::array<CPoint16, 4> kBookDemoLabelPointsRovar{
    {{416, 320}, {416, 359}, {416, 397}, {416, 437}}};

// Scroll bar and contents list.
inline constexpr CPoint16 kBookScrollbarPoint{255, 100};
inline constexpr CPoint16 kBookScrollUpPoint{249, 85};
inline constexpr CPoint16 kBookScrollDownPoint{249, 369};
inline constexpr CPoint16 kBookContentsListPoint{63, 85};
inline constexpr CPoint16 kBookContentsListOffset{6, 0};

// The text's line arithmetic.
inline constexpr int kBookLineHeight = 14;
inline constexpr int kBookPageLines = 18;
inline constexpr int kBookNotesPageLines = 50;

// The page text shows whole lines only: it is cut at the foot of the lines a
// page step moves, so no part of the next line shows above the rule.
inline constexpr CRect16 kBookTextWindow{
    kBookTextArea.left, kBookTextArea.top, kBookTextArea.right,
    static_cast<int16_t>(kBookTextArea.top + kBookPageLines * kBookLineHeight)};
