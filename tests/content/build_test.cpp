/*
 * Follows a manifest through LoadManifest and BuildBlock to the resource file and the dependency
 * file, and reads the resource file back with the engine's CResMgr. BlockFixture supplies small
 * sources in a fresh temporary directory and writes the manifest around the items a test asks for.
 * The fault tests load and build such manifests and check that the error names the right place as
 * well as the right cause. Includes are tested for their paths, their dependencies and the rules
 * they share with the manifest.
 */
#include "engine/media/CResMgr.h"
#include "support/temp_dir.h"
#include "tools/resbuild/Builder.h"
#include "tools/resbuild/Error.h"
#include "tools/resbuild/Picture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace resbuild;

namespace {

// A small block with one item of every kind the builder writes.
struct BlockFixture
{
    kvtest::TempDir dir;

    BlockFixture()
    {
        // Index 11 is the red that fills dot.svg, which is why the decoded sprite in the first
        // test consists of 11s.
        dir.write("b.pal", "static\n10 #000000\n11 #ff0000\n");
        dir.write("art/dot.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='6' height='2'>"
                                 "<rect width='6' height='2' fill='#ff0000'/></svg>");
        dir.write("s.snd", "tone 440 20\n");
        dir.write("names.txt", "1: Lens\n2: Prism\n");
        dir.write("anim.txt", "sprite 10\nwait 2\nnop\n");
        dir.write("hot.txt", "10 3 1  # id x y\n");
        dir.write("nums.txt", "1 2\n3\n");
    }

    std::string Manifest(const std::string& items) const
    {
        return dir.write("manifest.txt", "block 4\npalette b.pal\n" + items).string();
    }
};

// Covers loading and building together, since either step may throw. The result is empty when both
// succeed; an exception of another type is not caught and fails the test.
std::string ErrorOf(const std::string& manifestPath)
{
    try {
        BuildBlock(LoadManifest(manifestPath));
    } catch (const BuildError& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(ResbuildBuild, EveryItemReadsBackThroughTheResourceReader)
{
    BlockFixture f;
    std::string manifest = f.Manifest("PAL 4000 b.pal\n"
                                      "SPR 4010 art/dot.svg\n"
                                      "SPR 4011 art/dot.svg size=12x4 compress\n"
                                      "SND 4990 s.snd\n"
                                      "PNT 4000 = 0 0\n"
                                      "SPT 4001 = 1 2 3 4\n"
                                      "SP# 4000 = 4001\n"
                                      "HT# 4000 hot.txt\n"
                                      "CUR 4921 = 10 1 1\n"
                                      "IN# 4010 nums.txt\n"
                                      "IST 4200 names.txt\n"
                                      "ANI 4101 anim.txt\n"
                                      "MOV 4100 = intro.avi\n");
    BuiltBlock block = BuildBlock(LoadManifest(manifest));
    // Stops here if an item was lost, because the loop below walks only the items that were built
    // and would not notice.
    ASSERT_EQ(block.items.size(), 13u);
    std::string path = (f.dir / "Zudur4.res").string();
    WriteBlockFile(block, path);

    CResMgr mgr;
    ASSERT_EQ(mgr.Open(path), 1);
    for (const BuiltItem& item : block.items) {
        // Items are looked up by type and id together; PNT 4000, SP# 4000 and HT# 4000 share a
        // number.
        CResDirEntry* entry = mgr.FindItem(MakeResType(item.type), static_cast<uint32_t>(item.id));
        ASSERT_NE(entry, nullptr) << item.type << " " << item.id;
        // The buffer takes its size from the file's directory, so a wrong size there also shows up
        // as a difference from the built bytes.
        std::vector<uint8_t> bytes(entry->size);
        ASSERT_EQ(mgr.ReadItem(bytes.data(), entry), 1);
        EXPECT_EQ(bytes, item.data) << item.type << " " << item.id;
    }
    // Items keep the order of the manifest, so index 2 is SPR 4011, the one with size=12x4 and
    // compress.
    const BuiltItem& big = block.items[2];
    EXPECT_EQ(big.width, 12);
    IndexedPicture picture = DecodeSprite(big.data);
    // The rectangle covers the whole 6 x 2 drawing, so scaled to 12 x 4 it gives 48 pixels of
    // index 11. Decoding also undoes the compression.
    EXPECT_EQ(picture.pixels, std::vector<uint8_t>(48, 11));
}

TEST(ResbuildBuild, DependencyFileNamesEverySourceRead)
{
    BlockFixture f;
    std::string manifest = f.Manifest("SPR 4010 art/dot.svg\nIST 4200 names.txt\n");
    BuiltBlock block = BuildBlock(LoadManifest(manifest));
    std::string dep = (f.dir / "out.d").string();
    WriteDepFile(block, "data/Zudur4.res", dep);
    std::string text = kvtest::TempDir::read(dep);
    // A result of 0 means that the text starts with the target. The target is the name passed in,
    // not the place of a file on disk.
    EXPECT_EQ(text.rfind("data/Zudur4.res:", 0), 0u);
    // The manifest and the palette count as sources just like the files that items name. Only the
    // names are searched for, as the directory differs from run to run.
    for (const char* name : {"manifest.txt", "b.pal", "dot.svg", "names.txt"})
        EXPECT_NE(text.find(name), std::string::npos) << name;
}

TEST(ResbuildBuild, RebuildReplacesTheFileWhole)
{
    BlockFixture f;
    std::string path = (f.dir / "Zudur4.res").string();
    WriteBlockFile(BuildBlock(LoadManifest(f.Manifest("PNT 4000 = 1 1\nPNT 4001 = 2 2\n"))), path);
    // The second block has one item fewer and goes to the same path. If old content were kept, PNT
    // 4001 would still be found below.
    WriteBlockFile(BuildBlock(LoadManifest(f.Manifest("PNT 4000 = 5 5\n"))), path);
    CResMgr mgr;
    ASSERT_EQ(mgr.Open(path), 1);
    EXPECT_EQ(mgr.FindItem(MakeResType("PNT"), 4001), nullptr);
    EXPECT_NE(mgr.FindItem(MakeResType("PNT"), 4000), nullptr);
    // The fixture's eight sources and the resource file; no temporary file.
    int entries = 0;
    // The iterator does not descend, so art counts once: b.pal, art, s.snd, names.txt, anim.txt,
    // hot.txt, nums.txt, manifest.txt and Zudur4.res make 9.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(f.dir.path()))
        ++entries;
    EXPECT_EQ(entries, 9);
}

TEST(ResbuildBuild, FaultsNameTheFileAndLine)
{
    BlockFixture f;
    struct Case
    {
        const char* items;
        const char* where;
        const char* message;
    } cases[] = {
        {"XYZ 4000 = 1\n", "manifest.txt:3:", "unknown item type 'XYZ'"},
        {"PNT 4000 = 1 2\nPNT 4000 = 3 4\n", "manifest.txt:4:", "already listed on line 3"},
        {"SPR 5000 art/dot.svg\n", "manifest.txt:3:", "does not belong in block 4"},
        {"SPR 4010 art/none.svg\n", "none.svg:", "not a readable SVG picture"},
        {"SPR 4010 art/dot.svg shiny\n", "manifest.txt:3:", "'shiny' is no option of SPR"},
        {"PNT 4000 = 1 2 3\n", "manifest.txt:3:", "a point (x y) needs 2 numbers"},
        {"SPT 4001 = 1 2 3 4\nPNT 4000 = 1 x\n", "manifest.txt:4:", "value: 'x' is not a number"},
        {"IST 4200 = hello\n", "manifest.txt:3:", "read from a file"},
        {"ANI 4101 names.txt\n", "names.txt:1:", "unknown instruction 'Lens'"},
        {"SND 4990 names.txt\n", "manifest.txt:3:", "a sound is a .wav file or a .snd recipe"},
        {"IN# 4010 hot.txt extra\n", "manifest.txt:3:", "'extra' is no option of IN#"},
    };
    for (const Case& c : cases) {
        std::string got = ErrorOf(f.Manifest(c.items));
        EXPECT_NE(got.find(c.where), std::string::npos) << c.items << " / got: " << got;
        EXPECT_NE(got.find(c.message), std::string::npos) << c.items << " / got: " << got;
    }
}

TEST(ResbuildBuild, ManifestNeedsItsBlockFirst)
{
    kvtest::TempDir dir;
    auto m = dir.write("m.txt", "PNT 4000 = 0 0\nblock 4\n");
    EXPECT_NE(ErrorOf(m.string()).find("m.txt:1: the 'block' line must come first"),
              std::string::npos);
    // With only a comment there is no line to blame, and the message is expected without a line
    // number.
    m = dir.write("m.txt", "# empty\n");
    EXPECT_NE(ErrorOf(m.string()).find("no 'block' line"), std::string::npos);
}

TEST(ResbuildBuild, IncludedFilesAddItemsWithTheirOwnPaths)
{
    BlockFixture f;
    // The picture's path counts from the directory of the included file: from parts,
    // ../art/dot.svg leads to the fixture's art/dot.svg. Taken from the manifest's directory it
    // would miss it.
    f.dir.write("parts/more.txt", "# more items\nSPR 4012 ../art/dot.svg\nPNT 4001 = 3 4\n");
    BuiltBlock block =
        BuildBlock(LoadManifest(f.Manifest("PNT 4000 = 1 2\ninclude parts/more.txt\n")));
    ASSERT_EQ(block.items.size(), 3u);
    // Included items follow the manifest's own PNT 4000, in the order of their file.
    EXPECT_EQ(block.items[1].id, 4012);
    std::string dep = (f.dir / "out.d").string();
    WriteDepFile(block, "data/Zudur4.res", dep);
    // The included file must be a dependency too, or a change to it would not cause a rebuild.
    EXPECT_NE(kvtest::TempDir::read(dep).find("more.txt"), std::string::npos);

    // The included file obeys the rules of the manifest around it: it shares its block and its set
    // of listed items. A repeated PNT 4000 is therefore reported at inc.txt:1, where the second
    // one stands.
    struct Case
    {
        const char* included;
        const char* manifestItems;
        const char* message;
    } cases[] = {
        {"PNT 4000 = 5 5\n", "PNT 4000 = 1 2\ninclude inc.txt\n", "inc.txt:1:"},
        {"block 4\n", "include inc.txt\n", "takes its block from the manifest"},
        {"SPR 5000 art/dot.svg\n", "include inc.txt\n", "does not belong in block 4"},
        {"include inc.txt\n", "include inc.txt\n", "already included"},
        {"", "include missing.txt\n", "missing.txt"},
        {"", "include a.txt b.txt\n", "expected 'include <file>'"},
    };
    for (const Case& c : cases) {
        // Written anew for each case, even where the manifest includes another name, so no content
        // is left from the case before.
        f.dir.write("inc.txt", c.included);
        std::string got = ErrorOf(f.Manifest(c.manifestItems));
        EXPECT_NE(got.find(c.message), std::string::npos) << c.manifestItems << " / got: " << got;
    }
}
