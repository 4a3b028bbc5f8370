#pragma once

// The framework's error box and the modal backdrop that greys the screen
// while a dialog of the system is open.

#include <cstdint>

// "Error: <code>.   At: <where>.  <what>." with Abort, Retry and Ignore;
// the texts are items of 'IST' lists (0 or a missing list: empty). Code 13
// always says item 1 of list 988. Returns the button pressed.
int ErrorAlert(int32_t code, int16_t whatList, int16_t whatIndex, int16_t whereList,
               int16_t whereIndex);

// Nested: the first begin covers the screen with a checkerboard of the
// palette index, the last end takes it away.
void BeginModalBackdrop(uint8_t colour);
void EndModalBackdrop();
