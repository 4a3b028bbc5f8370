// The table screen's buttons as the build makes them from content/block4 and
// the screen places them: each label stands inside its button's face with
// room to spare, and each face shows its whole outline on the screen.

#include "engine/runtime/Geometry.h"
#include "labs/rovar/screen/TableButtons.h"
#include "tools/resbuild/Builder.h"
#include "tools/resbuild/Manifest.h"
#include "tools/resbuild/Palette.h"
#include "tools/resbuild/Picture.h"

#include "support/pixel_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace {

using resbuild::Rgb;

// Face pixels kept clear between a label and the face's own edge (the
// outline takes the two outermost pixels).
constexpr int kLabelMargin = 2;
constexpr int kOutline = 2;
// Rows or columns of what lies behind a button left between its face and the
// screen's edge.
constexpr int kEdgeGap = 2;

using Box = kvtest::PixelBox;

// The labels are white with a dark shadow one pixel right and below; no other
// part of a button is near white.
bool IsLabelWhite(const Rgb& c)
{
    return c.r >= 0xE8 && c.g >= 0xE8 && c.b >= 0xE8;
}

class TableButtonArtTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resbuild::Manifest manifest = resbuild::LoadManifest(KV_CONTENT_DIR "/block4/manifest.txt");
        std::set<int> wanted = {4000};
        for (const TableButtonSpec& spec : kTableButtonSpecs)
            wanted.insert(4000 + spec.picture);
        std::erase_if(manifest.items, [&](const resbuild::ManifestItem& item) {
            return !((item.type == "SPR" || item.type == "PAL") && wanted.count(item.id));
        });
        const resbuild::BuiltBlock block = resbuild::BuildBlock(manifest);
        for (const resbuild::BuiltItem& item : block.items) {
            if (item.type == "PAL")
                shown = resbuild::DecodePaletteAsShown(item.data, item.id);
            else
                pictures[item.id] = resbuild::DecodeSprite(item.data);
        }
    }

    std::array<Rgb, 256> shown{};
    std::map<int, resbuild::IndexedPicture> pictures;
};

TEST_F(TableButtonArtTest, EveryLabelFitsInsideItsFaceAndEveryFaceShowsWholeOnTheScreen)
{
    ASSERT_FALSE(pictures.empty());
    for (const TableButtonSpec& spec : kTableButtonSpecs) {
        SCOPED_TRACE("button picture " + std::to_string(spec.picture));
        ASSERT_TRUE(pictures.count(4000 + spec.picture));
        const resbuild::IndexedPicture& strip = pictures[4000 + spec.picture];
        ASSERT_EQ(strip.width, spec.width);
        ASSERT_GE(strip.height, 2 * spec.height) << "a normal and a pressed cell";
        // The normal and the pressed cells carry the white label.
        for (int row = 0; row < 2; ++row) {
            SCOPED_TRACE(row == 0 ? "normal" : "pressed");
            Box face, label;
            for (int y = 0; y < spec.height; ++y)
                for (int x = 0; x < spec.width; ++x) {
                    const uint8_t index =
                        strip.pixels[size_t(row * spec.height + y) * size_t(strip.width) +
                                     size_t(x)];
                    if (index == 0)
                        continue;
                    face.Add(x, y);
                    if (IsLabelWhite(shown[index]))
                        label.Add(x, y);
                }
            ASSERT_FALSE(face.Empty());
            ASSERT_FALSE(label.Empty()) << "the label shows";
            // The shadow lies one pixel beyond the white.
            label.right += 1;
            label.bottom += 1;
            const int inset = kOutline + kLabelMargin;
            EXPECT_GE(label.left - face.left, inset) << "room left of the label";
            EXPECT_GE(face.right - label.right, inset) << "room right of the label";
            EXPECT_GE(label.top - face.top, inset) << "room above the label";
            EXPECT_GE(face.bottom - label.bottom, inset) << "room below the label";

            const CRect16 onScreen(int16_t(spec.x + face.left), int16_t(spec.y + face.top),
                                   int16_t(spec.x + face.right + 1),
                                   int16_t(spec.y + face.bottom + 1));
            EXPECT_GE(onScreen.left, kScreenRect.left + kEdgeGap);
            EXPECT_GE(onScreen.top, kScreenRect.top + kEdgeGap);
            EXPECT_LE(onScreen.right, kScreenRect.right - kEdgeGap);
            EXPECT_LE(onScreen.bottom, kScreenRect.bottom - kEdgeGap);
        }
    }
}

} // namespace
