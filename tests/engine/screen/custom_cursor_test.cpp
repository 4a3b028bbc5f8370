/*
 * Checks the colour cursor that the engine makes from the program's pictures, then the parser for
 * the text form of such pictures. The cursor test follows one cursor through being set, replaced
 * and dropped, counting the live ones so that a leak shows.
 */
#include "screen_app.h"

#include "engine/runtime/ScreenApi.h"
#include "platform/pictures.h"

namespace {

using namespace screentest;

// The program's magnifying-glass cursor.
constexpr int16_t kProgramCursor = 130;

TEST_F(MainRoadTest, CustomCursorComesFromTheProgramsPictures)
{
    app.EnterModule(2, 1);
    SetCustomCursor(kProgramCursor);
    HCURSOR shown = app.GetCustomCursor();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(cursors.Current(), shown);
    const platform::ColorCursorImage* image = cursors.Image(shown);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->hotX, 12);
    EXPECT_EQ(image->hotY, 12);
    // The mask has one bit per pixel, the highest bit leftmost, and four bytes per row, so this is
    // pixel (0, 0).
    EXPECT_EQ(image->mask[0] & 0x80, 0x80) << "the corner shows the screen";
    // Row 12 starts at byte 48; bit 0x08 of the next byte is pixel 8 + 4 = 12, which is the hot
    // spot.
    EXPECT_EQ(image->mask[12 * 4 + 1] & 0x08, 0) << "the lens at the hot spot is picture";

    // An id the program has no cursor for forgets the old one.
    SetCustomCursor(999);
    EXPECT_EQ(app.GetCustomCursor(), nullptr);
    EXPECT_EQ(cursors.LiveColorCursors(), 0);

    SetCustomCursor(kProgramCursor);
    SetCustomCursor(kProgramCursor);
    EXPECT_EQ(cursors.LiveColorCursors(), 1) << "the replaced one is destroyed";
    // With the watch cursor on, dropping the custom cursor has to uncover the wait cursor.
    StartWatchCursor();
    SetCustomCursor(0);
    EXPECT_EQ(app.GetCustomCursor(), nullptr);
    EXPECT_EQ(cursors.LiveColorCursors(), 0);
    EXPECT_EQ(cursors.Current(), cursors.Stock(platform::StockCursor::Wait))
        << "what the engine shows otherwise comes back";
    StopWatchCursor();
}

TEST(ProgramPictures, SourceFormAndItsErrors)
{
    // The numbers after "picture" are id, width and height; a row has one letter per pixel, so "a"
    // is too short for a width of 2.
    struct Case
    {
        const char* name;
        const char* source;
        bool ok;
    } cases[] = {
        {"picture", "picture 5 2 1\ncolour a 102030\naa\nend\n", true},
        {"unknown colour", "picture 5 2 1\ncolour a 102030\nab\nend\n", false},
        {"short row", "picture 5 2 1\ncolour a 102030\na\nend\n", false},
        {"missing row", "picture 5 2 2\ncolour a 102030\naa\nend\n", false},
        {"no end", "picture 5 2 1\ncolour a 102030\naa\n", false},
        {"hot spot outside", "cursor 7 32 0\nend\n", false},
        {"unknown kind", "icon 3 1 1\n", false},
    };
    for (const Case& c : cases) {
        std::map<unsigned, platform::ProgramPicture> out;
        std::string error;
        EXPECT_EQ(platform::ParsePictureSource(c.source, out, &error), c.ok) << c.name;
        // A failure has to come with a text, and a success has to leave it empty.
        EXPECT_EQ(error.empty(), c.ok) << c.name << ": " << error;
    }
    std::map<unsigned, platform::ProgramPicture> out;
    ASSERT_TRUE(platform::ParsePictureSource("picture 5 2 1\ncolour a 102030\naa\nend\n", out));
    // The map's key is the id from the source, and both letters of the row become the colour
    // declared for a.
    EXPECT_EQ(out[5].pixels, (std::vector<uint32_t>{0x102030, 0x102030}));

    // The frame's tile is a picture, the cursor a cursor.
    const platform::ProgramPicture* tile = platform::FindProgramPicture(24578);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->width, 32);
    EXPECT_EQ(tile->height, 32);
    platform::ColorCursorImage image;
    EXPECT_FALSE(platform::LoadProgramCursor(24578, image));
    EXPECT_TRUE(platform::LoadProgramCursor(kProgramCursor, image));
}

} // namespace
