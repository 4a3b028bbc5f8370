#pragma once

// The fonts layer over FreeType. It takes the raster (FNT) faces of the font
// files added, with their Windows header fields, and renders every character
// of a face once when its file is added.

#include "platform/fonts.h"

#include <memory>

namespace platform {

std::unique_ptr<Fonts> MakeFreeTypeFonts();

} // namespace platform
