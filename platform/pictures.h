#pragma once

// The program's own pictures (resources/pictures.txt, compiled in): its
// cursors and the bitmaps of its windows, as 0x00RRGGBB pixels.

#include "platform/cursor.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ProgramPicture
{
    bool cursor = false;
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<uint32_t> pixels;    // rows top first
    std::vector<uint8_t> seeThrough; // 1 where a cursor shows the screen
};

// Null when the program has no picture of that id.
const ProgramPicture* FindProgramPicture(unsigned id);
// A cursor picture as a colour cursor image; false for an unknown id or a
// picture that is no cursor.
bool LoadProgramCursor(unsigned id, ColorCursorImage& out);

// Parses the pictures' text form; exposed for tests. A malformed picture fails
// the parse and names the line in `error`.
bool ParsePictureSource(std::string_view source, std::map<unsigned, ProgramPicture>& out,
                        std::string* error = nullptr);

} // namespace platform
