#pragma once

// The turns every framework modal loop (drags, waits for a motion to be
// drawn) takes while it waits: turns of the engine's modal loop, which step
// the animations and the module's idle entry and end when a close or quit
// waits (leaving it queued). Waits that need no user are bounded.

#include <cstdint>
#include <functional>

// One turn; false when the loop must end (a close or quit waits, or there
// is no engine).
bool FrameworkModalTurn();
// Turns while the condition holds, for at most `maxTicks` ticks; true when
// the condition ended the wait.
bool FrameworkWaitWhile(const std::function<bool()>& condition, uint32_t maxTicks);

// Ten seconds: longer than any motion the framework waits for.
constexpr uint32_t kFrameworkWaitTicks = 600;
