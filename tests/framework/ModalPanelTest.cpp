// Bevelled panels over the modal backdrop: the panel picture pixel by pixel,
// nesting of backdrop levels, the modal click area and keys, and the palette
// entries the panels change and give back.

#include "FrameworkFixture.h"

#include "engine/media/CCorAnim.h"
#include "framework/ModalPanels.h"
#include "framework/SpritePixels.h"

#include <string>
#include <vector>

using namespace fwtest;

namespace {

// Builds modal panels and backdrops on the running engine and compares pixels, animation counts,
// click area, key switches and palette entries. Setup starts the engine, enters module 3 and runs
// one tick, so the tests begin with a drawn background. Tests that open something note the state
// first and check that closing restores it.
class ModalPanelTest : public FrameworkTest
{
protected:
    void SetUp() override
    {
        Start();
        app.EnterModule(3, 1);
        RunTicks(1);
    }
    size_t Anims() { return app.GetAnimList()->GetCount(); }
    // Copies the whole palette to return one entry. The index is not checked and must lie in 0 to
    // 255.
    platform::PaletteEntry Entry(int i)
    {
        platform::PaletteEntry all[256];
        GetPaletteEntries8(0, 256, all);
        return all[i];
    }
};

TEST_F(ModalPanelTest, ThePanelIsRaisedThenSunkenInsideItsFrames)
{
    // 9 wide and 10 high: the width grows to 12, moving right from 19 to 22, while the height
    // stays.
    CRect16 rect(10, 10, 19, 20);
    // In the picture 4 draws the outlines and the inner area and 3 the face. 1 and 2 are the two
    // edges, swapped on the inner frame, which makes it look sunken. 5 does not appear.
    const uint8_t colours[5] = {1, 2, 3, 4, 5};
    const int16_t sprite = MakeSunkenPanel(&rect, colours);
    ASSERT_GT(sprite, 0);
    EXPECT_EQ(rect, CRect16(10, 10, 22, 20)) << "widened to a multiple of 4";
    SpritePixels px(sprite);
    std::vector<std::string> rows;
    for (int y = 0; y < px.Height(); ++y) {
        std::string row;
        // One digit per pixel, which works only because the colours used are below 10.
        for (int x = 0; x < px.Width(); ++x)
            row += char('0' + px.At(x, y));
        rows.push_back(row);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "444444444444",
                        "411111111124",
                        "413333333324",
                        "413222221324",
                        "413244441324",
                        "413244441324",
                        "413111111324",
                        "413333333324",
                        "422222222224",
                        "444444444444",
                    }));
}

TEST_F(ModalPanelTest, OnlyTheLastEndRemovesTheBackdrop)
{
    const size_t before = Anims();
    BeginModalBackdrop(3);
    EXPECT_EQ(GetModalBackdropLevel(), 1);
    EXPECT_EQ(Anims(), before + 8);
    // The backdrop has to be drawn before the work pixels can be checked.
    RunTicks(2);
    EXPECT_EQ(Work(0, 0), 3);
    EXPECT_EQ(Work(1, 0), 20) << "a checkerboard over the background";
    EXPECT_EQ(Work(1, 1), 3);
    // 639 + 479 is even, as are 0 + 0 and 1 + 1, so this corner carries the backdrop colour too.
    EXPECT_EQ(Work(639, 479), 3) << "the last strip reaches the bottom";
    BeginModalBackdrop(3);
    EXPECT_EQ(Anims(), before + 8) << "a nested level makes nothing";
    EndModalBackdrop();
    EXPECT_EQ(Anims(), before + 8);
    EndModalBackdrop();
    EXPECT_EQ(GetModalBackdropLevel(), 0);
    EXPECT_EQ(Anims(), before);
    // One End more than there were Begins must leave the level at 0, or the next Begin would count
    // as nested and make no backdrop.
    EndModalBackdrop();
    EXPECT_EQ(GetModalBackdropLevel(), 0) << "never below 0";
}

TEST_F(ModalPanelTest, APanelHoldsTheClicksAndKeysAndGivesThePaletteBack)
{
    const platform::PaletteEntry seven = Entry(7);
    const size_t before = Anims();
    CRect16 rect(100, 50, 140, 90);
    CCorAnim* panel = MakeRaisedPanel(&rect, nullptr);
    ASSERT_NE(panel, nullptr);
    // Eight animations of the backdrop and one for the panel. Closing the panel must remove all
    // nine.
    EXPECT_EQ(Anims(), before + 9);
    EXPECT_EQ(GetAnimH(panel), 100);
    EXPECT_EQ(GetAnimV(panel), 50);
    const CRect32& area = app.GetClickRect();
    EXPECT_EQ(area.left, 100);
    EXPECT_EQ(area.bottom, 90);
    EXPECT_FALSE(app.IsQuitKeyEnabled());
    EXPECT_FALSE(app.IsAdultSectionKeyEnabled());
    EXPECT_EQ(Entry(7).red, 0xC0);

    CloseModalSprite(panel);
    EXPECT_EQ(Anims(), before);
    EXPECT_EQ(GetModalBackdropLevel(), 0);
    EXPECT_TRUE(app.IsQuitKeyEnabled());
    EXPECT_EQ(app.GetClickRect().right, 0) << "no click area";
    EXPECT_EQ(Entry(7), seven) << "the panel colours go with the panel";
}

TEST_F(ModalPanelTest, PaletteAccessKeepsToItsRange)
{
    platform::PaletteEntry e[256];
    GetPaletteEntries8(0, 256, e);
    e[40] = {1, 2, 3, 0};
    // The array is indexed by palette entry: the call takes e[40], not e[0].
    EXPECT_TRUE(SetPaletteEntries8(40, 1, e));
    EXPECT_EQ(Entry(40).blue, 3);
    // 250 + 10 runs past the 256 entries, so the call is refused.
    EXPECT_FALSE(SetPaletteEntries8(250, 10, e));
    uint8_t rgb[768];
    uint16_t count = 0;
    EXPECT_EQ(GetPaletteRGB(rgb, &count), rgb);
    EXPECT_EQ(count, 256);
    // Three bytes per entry, blue last: entry 40 has its blue at 122.
    EXPECT_EQ(rgb[3 * 40 + 2], 3);
    EXPECT_EQ(GetPaletteRGB(nullptr, &count), nullptr);
    // Makes sure a black entry exists. Another may be black as well, so the test compares the
    // colour and not the index.
    e[41] = {0, 0, 0, 0};
    SetPaletteEntries8(41, 1, e);
    const platform::PaletteEntry darkest = Entry(GetDarkestPaletteIndex());
    EXPECT_EQ(darkest.red + darkest.green + darkest.blue, 0);
    uint8_t bevel[5];
    GetBevelColors(bevel, false);
    EXPECT_EQ(Entry(bevel[3]).red + Entry(bevel[3]).green + Entry(bevel[3]).blue, 0)
        << "the black of the bevel";
}

} // namespace
