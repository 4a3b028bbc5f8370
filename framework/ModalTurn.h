#pragma once

// The turn every framework modal loop (drags, waits for a motion to be
// drawn) takes while it waits: one engine idle turn. A loop stops when the
// engine can no longer run, and waits that need no user are bounded.

#include <cstdint>
#include <functional>

// One engine idle turn; false when the engine is gone, failed or not running,
// and a loop must end.
bool FrameworkModalTurn();
// Turns while the condition holds, for at most `maxTicks` ticks; true when
// the condition ended the wait.
bool FrameworkWaitWhile(const std::function<bool()>& condition, uint32_t maxTicks);

// Ten seconds: longer than any motion the framework waits for.
constexpr uint32_t kFrameworkWaitTicks = 600;
