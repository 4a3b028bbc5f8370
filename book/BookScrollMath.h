#pragma once

// The page text scroll bar's arithmetic: lines of 14 pixels, a window of 18
// lines (50 in notes mode). The thumb's room in the track (the track less
// the thumb) maps evenly onto the top lines that keep the window full, so
// the thumb at the foot of its track shows the last line at the foot of the
// window. A page step never runs backwards.

int BookScrollWindow(bool notes);
// The top line that shows the text's last line at the window's foot.
int BookMaxTopLine(int lines, bool notes);
double BookScrollScale(int lines, bool notes);
// `room` is the track length less the thumb length.
int BookThumbTarget(int topLine, int lines, bool notes, int room);
int BookLineForThumb(int thumbOffset, int lines, bool notes, int room);
// How many lines a page step moves from `topLine`.
int BookPageForwardStep(int topLine, int lines, bool notes);
int BookPageBackStep(int topLine);
