#pragma once

// Waits of the lab that give way to the child: each runs idle turns and ends
// early when a mouse press waits (the press stays queued). None lasts longer
// than the engine's wait limit, and a waiting close ends them too.

// True when a press ended the wait before every animation was done.
bool WaitAnimationsOrClick();
// True when a press ended the wait before every sound had ended.
bool WaitSoundsOrClick();
