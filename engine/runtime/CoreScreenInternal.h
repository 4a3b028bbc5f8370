#pragma once

// Shared between the application object's screen, module and input code.

#include <memory>

class COffScreen;

namespace corescreen {

// How many engine entries (idle turns, input, composition) are on the stack.
int& EngineDepth();

class EngineDepthGuard
{
public:
    EngineDepthGuard() { ++EngineDepth(); }
    ~EngineDepthGuard() { --EngineDepth(); }
    EngineDepthGuard(const EngineDepthGuard&) = delete;
    EngineDepthGuard& operator=(const EngineDepthGuard&) = delete;
};

// The picture on screen before a push transition composes over it.
std::unique_ptr<COffScreen>& ShownPicture();

void InstallScreenHost();
void ForgetRealizedPalette();

} // namespace corescreen
