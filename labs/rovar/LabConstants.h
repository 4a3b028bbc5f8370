#pragma once

// The light lab's screen layout: fixed points and rectangles in screen
// pixels (right and bottom exclusive), read by every lab source.

#include "engine/runtime/Geometry.h"
#include "labs/rovar/LabAngles.h"

inline constexpr CRect16 kLabTableFrame(218, 22, 616, 420);
inline constexpr CPoint16 kLabTableOrigin(218, 22);
inline constexpr CPoint16 kLabTableSize(398, 398);
inline constexpr CPoint16 kTableToSurface(10, 10);
// The screen position of the table surface's top-left pixel: the table's
// inner rectangle moved out by its 10-pixel margin.
inline constexpr CPoint16 kTableSurfaceOrigin(209, 14);

// The table area: where parts count as on the table, and the clip of its
// surface.
inline constexpr CRect16 kTableRect(219, 24, 617, 420);
inline constexpr CPoint16 kTableTopLeft(219, 24);
inline constexpr CPoint16 kNegTableTopLeft(-219, -24);
inline constexpr CPoint16 kTableSurfaceInset(-10, -10);
inline constexpr CRect16 kSourceSnapRect(218, 22, 615, 419);
// The lab screen's spot over the table: the one printed, and not a rim.
inline constexpr int16_t kLabTableSpot = 5;
// The right half of the table, where the probe's picture is mirrored.
inline constexpr CRect16 kLabProbeRect(419, 24, 618, 420);
inline constexpr CRect16 kRimLeftRect(214, 19, 217, 425);
inline constexpr CRect16 kRimBottomRect(214, 422, 620, 425);
inline constexpr CRect16 kRimRightRect(617, 19, 620, 425);
inline constexpr CRect16 kRimTopRect(214, 19, 620, 22);
inline constexpr CPoint16 kGridOrigin(247, 52);
inline constexpr CRect16 kGridRect(247, 52, 587, 392);
inline constexpr int16_t kLayoutMirrorDX = 0;
inline constexpr int16_t kLayoutMirrorDY = -2;

// The table screen and its tools.
inline constexpr CPoint16 kProbeHotSpot(14, 0);
inline constexpr CPoint16 kProbeHotSpotLeftHalf(14, 67);
inline constexpr CPoint16 kProbeHotSpotRightHalf(174, 67);
inline constexpr CPoint16 kRimMarkerPos(214, 19);
inline constexpr CPoint16 kBeamsOverlayPos(203, 9);
inline constexpr CPoint16 kTablePicturePos(197, 3);
inline constexpr CPoint16 kHostSpritePos1(518, 356);
inline constexpr CPoint16 kHostSpritePos2(517, 279);

// The parts bin, relative to its origin (0, 0).
inline constexpr CPoint16 kBinItemOrigin(75, 54);
inline constexpr CPoint16 kBinCoverPos(90, 142);
inline constexpr CPoint16 kBinHintOffset(20, 74);
inline constexpr CRect16 kBinLabelRect(27, 21, 164, 80);
inline constexpr CPoint16 kBinUpButtonPos(90, 121);
inline constexpr CPoint16 kBinUpButtonSize(70, 21);
inline constexpr CPoint16 kBinDownButtonPos(90, 312);
inline constexpr CPoint16 kBinDownButtonSize(70, 22);
inline constexpr CRect16 kBinWindowRect(91, 141, 157, 310);

// A table point (y upwards) on the screen (y downwards).
inline CPoint16 LabToScreen(CPoint16 p)
{
    return CPoint16(static_cast<int16_t>(p.x + kLabTableOrigin.x),
                    static_cast<int16_t>(kLabTableOrigin.y + kLabTableSize.y - p.y));
}

// Pointer shapes: module ids of the 'CUR' items and, for the ghost cursor,
// of their pictures.
enum : int16_t {
    kCursorNormal = 0,
    kCursorOpenHand = 921,
    kCursorClosedHand = 922,
    kCursorTurn = 923,
    kCursorFixed = 924,
    kCursorProbe = 926,
    kCursorGhostPointer = 930,
};

// The outlines that single out parts and buttons: the brush picture is a
// button's outline and the mask a mirror's picture is pressed through; any
// other part's outline is its picture grown in the colour.
inline constexpr int16_t kOutlineBrush = 829;
inline constexpr uint8_t kOutlineColour = 24;

// The table screen's tool modes: the normal pointer, or the light probe
// until the next mouse press.
inline constexpr int32_t kToolModeNormal = 1;
inline constexpr int32_t kToolModeProbe = 2;

// The bin's tour targets: the buttons of drawers 1, 2 and 4, the down
// button, and the first white beam of drawer 1, mirror of drawer 2 and cyan
// filter of drawer 4.
inline constexpr int16_t kTourBinDrawer1 = 8;
inline constexpr int16_t kTourBinDrawer2 = 9;
inline constexpr int16_t kTourBinDrawer4 = 10;
inline constexpr int16_t kTourBinDownButton = 11;
inline constexpr int16_t kTourBinWhiteBeam = 12;
inline constexpr int16_t kTourBinMirror = 13;
inline constexpr int16_t kTourBinCyanFilter = 14;

// How long a blinking picture stays shown, and stays hidden, in ticks.
inline constexpr int16_t kBlinkTicks = 25;
