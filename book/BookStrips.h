/*
 * Pure constant data that ties each picture to the grid cutting it into cells. FBModule passes the
 * button, tab and lamp strips to the items it makes, and FBDemoFrame does so with the demo strips.
 * For a section they often swap the picture afterwards with SetPicture, so those section pictures
 * must share the grid given here.
 */
#pragma once

// The film strips of the book's buttons, tabs, lamp and demo window:
// (picture, rows, columns, cell width, cell height). Pictures below 1000
// are the book's own.

#include "framework/EFilmStrip.h"

inline constexpr EFilmStripSpec kBookLampStrip{5022, 2, 1, 10, 10};
// FBModule picks column 1 to 4 from the section it opens in.
inline constexpr EFilmStripSpec kBookExitStrip{21, 2, 5, 70, 38};
inline constexpr EFilmStripSpec kBookRovarTabStrip{15, 3, 1, 26, 80};
inline constexpr EFilmStripSpec kBookSoundTabStrip{16, 3, 1, 26, 80};
inline constexpr EFilmStripSpec kBookElecTabStrip{17, 3, 1, 26, 80};
inline constexpr EFilmStripSpec kBookTitleTabStrip{18, 3, 1, 26, 80};
inline constexpr EFilmStripSpec kBookPrintStrip{116, 3, 1, 48, 37};
inline constexpr EFilmStripSpec kBookBackStrip{110, 3, 1, 40, 38};
inline constexpr EFilmStripSpec kBookPrevStrip{112, 3, 1, 23, 19};
inline constexpr EFilmStripSpec kBookNextStrip{113, 3, 1, 22, 19};
inline constexpr EFilmStripSpec kBookDemoButtonStrip{109, 2, 1, 24, 23};
inline constexpr EFilmStripSpec kBookContentsStrip{120, 3, 1, 48, 37};
// Row 0 shows a page without a demo type, and rows 1 to 4 are chosen by demo number, hence five
// rows.
inline constexpr EFilmStripSpec kBookDemoWindowStripRovar{111, 5, 1, 234, 168};
inline constexpr EFilmStripSpec kBookDemoWindowStripSound{411, 5, 1, 234, 168};
inline constexpr EFilmStripSpec kBookDemoWindowStripElec{711, 5, 1, 234, 168};
inline constexpr EFilmStripSpec kBookScrollUpStrip{117, 3, 1, 21, 15};
inline constexpr EFilmStripSpec kBookScrollDownStrip{118, 3, 1, 21, 15};
