#pragma once

// Waits of the framework's items: idle turns until the engine's animations
// (and sounds) are done, or until a mouse click is waiting (the click stays
// queued). A wait gives up after kWaitLimitMs, or when a close waits, as
// every engine wait does.

// True when a click ended the wait.
bool WaitAnimationsOrClick();
bool WaitAnimationsAndSoundsOrClick();
bool WaitSoundsOrClick();
