#pragma once

// The headless fonts layer: any readable font file gives faces named "Box",
// one for every cell height from 6 to 48, whose characters are solid boxes
// half a cell wide (a space is blank). Layouts are easy to work out by hand.

#include "platform/fonts.h"

#include <memory>

namespace platform {

constexpr int kNullFontMinHeight = 6;
constexpr int kNullFontMaxHeight = 48;

std::unique_ptr<Fonts> MakeNullFonts();

} // namespace platform
