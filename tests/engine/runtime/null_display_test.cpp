/*
 * Tests the display that shows nothing and keeps the presented picture and palette in memory for
 * reading back. The picture is held as palette indices and colours are looked up on request, so
 * changing the palette recolours it without another Present.
 */
#include "platform/null/null_display.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace platform;

TEST(NullDisplay, KeepsThePresentedPictureClipped)
{
    NullDisplay display(8, 6);
    // A 4 x 3 source stored bottom-up, read through a negative stride.
    std::vector<uint8_t> memory = {30, 31, 32, 33, 20, 21, 22, 23, 10, 11, 12, 13};
    // The data pointer is at the last stored row and the stride steps back through memory, so row
    // 0 reads 10 to 13 and row 2 reads 30 to 33.
    IndexedPixels source{memory.data() + 8, 4, 3, -4};

    display.Present(source, 0, 0, 4, 3, 0, 0);
    EXPECT_EQ(display.PixelAt(0, 0), 10);
    EXPECT_EQ(display.PixelAt(3, 2), 33);

    // Partly outside the picture and partly outside the source.
    display.Present(source, 1, 1, 10, 10, 6, 4);
    EXPECT_EQ(display.PixelAt(6, 4), 21);
    EXPECT_EQ(display.PixelAt(7, 5), 32);
    EXPECT_EQ(display.PixelAt(5, 4), 0);

    // A negative destination moves the source corner with it.
    display.Present(source, 0, 0, 4, 3, -2, -1);
    // Shifted by (-2, -1), pixel (0, 0) shows source (2, 1).
    EXPECT_EQ(display.PixelAt(0, 0), 22);
    EXPECT_EQ(display.PixelAt(1, 1), 33);
    EXPECT_EQ(display.PresentCount(), 3);
    EXPECT_EQ(display.PixelAt(-1, 0), 0);
}

TEST(NullDisplay, PaletteDeviceKeepsItsStaticColours)
{
    NullDisplay display(2, 2);
    EXPECT_TRUE(display.IsPaletteDevice());
    EXPECT_EQ(display.StaticColours(), 20);
    std::vector<PaletteEntry> entries(256, PaletteEntry{1, 2, 3, 0});
    display.RealizePalette(entries.data());
    // The 20 static colours are ten at each end, so 10 to 245 take the new entries.
    EXPECT_EQ(display.Palette()[0], (PaletteEntry{0, 0, 0, 0}));
    EXPECT_EQ(display.Palette()[255], (PaletteEntry{255, 255, 255, 0}));
    EXPECT_EQ(display.Palette()[10], (PaletteEntry{1, 2, 3, 0}));
    EXPECT_EQ(display.Palette()[245], (PaletteEntry{1, 2, 3, 0}));

    // Animating recolours what is shown without a new picture.
    std::vector<uint8_t> pixels = {50, 50, 50, 50};
    display.Present(IndexedPixels{pixels.data(), 2, 2, 2}, 0, 0, 2, 2, 0, 0);
    PaletteEntry red{200, 0, 0, kPaletteReserved};
    display.AnimatePalette(50, 1, &red);
    EXPECT_EQ(display.ColourAt(1, 1), red);
    // Entry 250 is among the static colours, so animating it has no effect.
    display.AnimatePalette(250, 1, &red);
    EXPECT_NE(display.Palette()[250], red);

    PaletteEntry out[2];
    display.GetSystemPalette(49, 2, out);
    EXPECT_EQ(out[1], red);

    NullDisplay flat(2, 2, false);
    EXPECT_EQ(flat.StaticColours(), 0);
    flat.RealizePalette(entries.data());
    EXPECT_EQ(flat.Palette()[0], (PaletteEntry{1, 2, 3, 0}));
}

} // namespace
