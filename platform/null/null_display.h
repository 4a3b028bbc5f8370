#pragma once

// The headless display: a test reads the presented picture and the palette.

#include "platform/picture_display.h"

namespace platform {

class NullDisplay final : public PictureDisplay
{
public:
    using PictureDisplay::PictureDisplay;
};

} // namespace platform
