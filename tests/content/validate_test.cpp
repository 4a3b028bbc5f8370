/*
 * Builds tiny resource blocks from manifests in a temporary folder and checks which faults
 * Validate reports for them. The fixture writes the shared palette, pictures, sound and animation
 * script first, because every manifest refers to them by name. Block and Required turn text into
 * the two inputs of Validate, and Sound supplies a pair of blocks without faults. A test adds one
 * bad line to that base, or one unmet requirement, and looks for the expected wording in the
 * joined fault list.
 */
#include "support/temp_dir.h"
#include "tools/resbuild/Builder.h"
#include "tools/resbuild/Validator.h"

#include <gtest/gtest.h>

using namespace resbuild;

namespace {

// Blocks made from manifests written into a folder; pictures are one small
// SVG at the size each line asks for.
class ResbuildValidate : public ::testing::Test
{
protected:
    // These files must exist before Block runs, since building a manifest reads the palette,
    // pictures and sounds it names.
    ResbuildValidate()
    {
        dir.write("p.pal", "10 #000000\n11 #ffffff\n");
        dir.write("dot.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'>"
                             "<rect width='4' height='4' fill='#fff'/></svg>");
        // Only the middle 2x2 of the 4x4 picture is painted, so its border stays see-through.
        // dot.svg paints the full area and serves as the opaque counterpart.
        dir.write("ring.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'>"
                              "<rect x='1' y='1' width='2' height='2' fill='#fff'/></svg>");
        dir.write("s.snd", "tone 440 20\n");
        dir.write("a.txt", "sprite 20\nsprite 2\nplay 990\n");
    }

    BuiltBlock Block(int n, const std::string& items)
    {
        std::string name = "m" + std::to_string(n) + ".txt";
        auto path = dir.write(name, "block " + std::to_string(n) + "\npalette p.pal\n" + items);
        return BuildBlock(LoadManifest(path.string()));
    }

    // The fixed file name matters, because faults about requirements begin with it and the line
    // number, as in "required.txt:1:".
    std::vector<Requirement> Required(const std::string& text)
    {
        return LoadRequirements(dir.write("required.txt", text).string());
    }

    // The base content, which is sound: block 0 with sprite 1, block 4 whose
    // items name each other.
    std::vector<BuiltBlock> Sound(const std::string& moreOf4 = "")
    {
        return {Block(0, "SPR 1 dot.svg\n"), Block(4, "SPR 4020 dot.svg\n"
                                                      "SND 4990 s.snd\n"
                                                      "SPT 4001 = 0 0 10 10\n"
                                                      "SP# 4000 = 4001\n"
                                                      "HT# 4000 = 20 1 1  4001 2 2\n"
                                                      "CUR 4921 = 4020 0 0\n"
                                                      "ANI 4101 a.txt\n" +
                                                          moreOf4)};
    }

    kvtest::TempDir dir;
};

// Puts each fault on its own line, so that one search covers the whole list and a failed test can
// print it.
std::string All(const std::vector<std::string>& faults)
{
    std::string s;
    for (const auto& f : faults)
        s += f + "\n";
    return s;
}

} // namespace

TEST_F(ResbuildValidate, SoundContentPasses)
{
    // The last requirement fits the 4x4 picture exactly: 4 rows of height 1 and 2 columns of width
    // 2.
    auto faults = Validate(Sound(), Required("SPR 4020 size=4x4 opaque\nSP# 4000\nSPR 1\n"
                                             "SPR 4020 cell=2x1 rows=4 columns=2\n"));
    EXPECT_TRUE(faults.empty()) << All(faults);
}

TEST_F(ResbuildValidate, EveryFaultIsFoundAndNamed)
{
    // Each case changes one or both inputs of the sound base. The strip of 3 cells of 4x2 fails
    // because a 4x4 picture has room for two.
    struct Case
    {
        const char* moreOf4;
        const char* required;
        // Searched for as a part of the fault text, so a case may leave out the file and line in
        // front.
        const char* message;
    } cases[] = {
        {"SP# 4002 = 4001 4009\n", "", "m4.txt:10: SP# 4002 names SPT 4009, which does not exist"},
        {"CUR 4922 = 21 0 0\n", "", "CUR 4922 names SPR 4021, which does not exist"},
        {"CUR 4922 = 4002 0 0\n", "", "CUR 4922 names SPR 4002, which is no sprite"},
        {"HT# 4001 = 7020 0 0\n", "", "names SPR 7020, but block 7 has no resource file"},
        {"SPR 4001 dot.svg\n", "", "SPR 4001 is a reserved id (sprite 1 of block 0)"},
        {"SPR 4002 dot.svg\n", "", "SPR 4002 is a reserved id (no sprite)"},
        {"SPR 4030 dot.svg cell=4x2 cells=3\n", "",
         "SPR 4030 is 4x4, expected a strip of at least 3 cells of 4x2"},
        {"SPR 4030 dot.svg cell=2x2 rows=2 columns=3\n", "",
         "SPR 4030 is 4x4, expected a film strip of 2 x 3 cells of 2x2"},
        {"", "SPR 4020 cell=2x1 rows=3\n",
         "required.txt:1: SPR 4020 is 4x4, expected a film strip of 3 x 1 cells of 2x1"},
        {"SPR 4030 dot.svg size=8x8\n", "SPR 4030 size=9x9\n",
         "required.txt:1: SPR 4030 is 8x8, expected 9x9"},
        {"", "IST 4800\n", "required.txt:1: IST 4800 is loaded but does not exist"},
        {"", "SPR 4020 minsize=5x4\n", "SPR 4020 is 4x4, at least 5x4 is needed"},
        {"", "SPR 4020 maxsize=3x9\n", "SPR 4020 is 4x4, at most 3x9 fits"},
        {"SPR 4031 ring.svg\n", "SPR 4031 opaque\n",
         "required.txt:1: SPR 4031 has see-through pixels but is drawn opaque"},
    };
    for (const Case& c : cases) {
        // Sound is built afresh for each case, so a line added by one case does not reach the
        // next.
        std::string got = All(Validate(Sound(c.moreOf4), Required(c.required)));
        EXPECT_NE(got.find(c.message), std::string::npos)
            << c.moreOf4 << c.required << " / got: " << got;
    }
}

TEST_F(ResbuildValidate, RelativeIdsResolveInTheirOwnBlock)
{
    // 20 in block 4 is 4020, 990 is 4990; 4001 stands for sprite 1 of block 0,
    // so block 0 must hold it.
    auto faults = Validate({Block(4, "SPR 4020 dot.svg\nHT# 4000 = 4001 0 0\n")}, {});
    EXPECT_NE(All(faults).find("block 0 has no resource file"), std::string::npos) << All(faults);
    faults = Validate({Block(0, "SPR 1 dot.svg\n"), Block(4, "HT# 4000 = 4001 0 0 20 0 0\n")}, {});
    EXPECT_NE(All(faults).find("names SPR 4020, which does not exist"), std::string::npos)
        << All(faults);
    // Exactly one fault shows that 4001 was resolved through block 0 without complaint, and that
    // just the 20 failed.
    EXPECT_EQ(faults.size(), 1u) << All(faults);
}
