#pragma once

// The page text scroll bar's arithmetic: lines of 14 pixels, a window of 18
// lines (50 in notes mode), 17 content units a line on the thumb's scale.
// The top line never leaves 0 .. lines - 1, and a page step never runs
// backwards.

int BookScrollWindow(bool notes);
int BookMaxTopLine(int lines);
double BookScrollScale(int lines, bool notes);
int BookThumbTarget(int topLine, double scale, double trackFactor);
int BookLineForThumb(int thumbOffset, double scale, double trackFactor, int lines);
// How many lines a page step moves from `topLine`.
int BookPageForwardStep(int topLine, int lines, bool notes);
int BookPageBackStep(int topLine);
