/*
 * Exports 8-bit sprites as BMP and PCX files and checks the bytes written, the pixels and colours
 * read back, and what is on disk after a failed or repeated export. The fixture puts a 256-entry
 * palette into a resource file and opens it before the screen objects are created. Its tests fill
 * a sprite from a pixel list and pass the sprite's id to WriteBmpFile or WritePcxFile, which
 * return 0 on success. PCX line coding is also checked alone, without a sprite.
 */
#include "../../engine/runtime/runtime_fixture.h"
#include "engine/media/CDibG.h"
#include "engine/media/CPalId.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/ModalPanels.h"
#include "framework/SpritePixels.h"
#include "labs/rovar/export/PictureExport.h"
#include "platform/files.h"
#include "support/golden.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>

namespace {

std::vector<uint8_t> Bytes(const std::string& path)
{
    std::vector<uint8_t> out;
    platform::ReadWholeFile(path, out);
    return out;
}

// The stored picture; KV_UPDATE_GOLDENS=1 rewrites it.
void ExpectGolden(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::string why;
    EXPECT_TRUE(
        kvtest::MatchesGoldenFile(std::string(KV_TABLE_GOLDEN_DIR) + "/" + name, bytes, &why))
        << why;
}

class PictureExportTest : public kvtest::AppTest
{
protected:
    PictureExportTest()
    {
        reswriter::ResFileWriter w;
        // The count is stored low byte first. The three bytes of an entry follow different curves,
        // so mixed-up channels show: entry 37 is 37, 218 and 3, since 259 wraps.
        std::vector<uint8_t> pal = {0, 1}; // 256 colours
        for (int i = 0; i < 256; ++i) {
            pal.push_back(uint8_t(i));
            pal.push_back(uint8_t(255 - i));
            pal.push_back(uint8_t(i * 7));
        }
        w.Add("PAL", 0, pal);
        WriteBlock(0, w);
        app.OpenResourceFile(0, 0);
        app.CreateScreenObjects();
    }
    ~PictureExportTest() override
    {
        for (int16_t s : sprites)
            DisposeSprite(s);
        app.DestroyScreenObjects();
    }

    // Takes width * height colour indices, row by row, and notes the new sprite's id so that the
    // destructor disposes of it; tests must not do that themselves.
    int16_t Sprite(int width, int height, const std::vector<uint8_t>& pixels)
    {
        const int16_t s = NewSprite(int16_t(width), int16_t(height), 0);
        sprites.push_back(s);
        SpritePixels px(s);
        EXPECT_TRUE(px.IsValid());
        // Garbage in the row padding must not reach the file.
        std::memset(px.Bits(), 0xEE, size_t(px.ByteCount()));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                px.At(x, y) = pixels[size_t(y) * width + x];
        return s;
    }
    std::string Path(const std::string& name) const { return dir.str() + "/" + name; }

    std::vector<int16_t> sprites;
};

TEST_F(PictureExportTest, SmallPicturesMatchTheirGoldenFiles)
{
    const int16_t s = Sprite(3, 2, {1, 2, 0xC5, 4, 4, 4});
    ASSERT_EQ(WriteBmpFile(s, Path("small.bmp")), 0);
    const std::vector<uint8_t> bmp = Bytes(Path("small.bmp"));
    EXPECT_EQ(bmp.size(), 1078u + 2 * 4);
    ExpectGolden("picture_3x2.bmp", bmp);

    ASSERT_EQ(WritePcxFile(s, Path("small.pcx")), 0);
    const std::vector<uint8_t> pcx = Bytes(Path("small.pcx"));
    // After the 128-byte header the first row codes to 1, 2, C1 C5 and the second to C2 4 4. The
    // last 769 bytes are the marker 0x0C and 256 * 3 palette bytes.
    ASSERT_EQ(pcx.size(), 128u + 4 + 3 + 769);
    EXPECT_EQ(pcx[66], 3); // bytes per line: the width, odd as it is
    EXPECT_EQ(pcx[pcx.size() - 769], 0x0C);
    ExpectGolden("picture_3x2.pcx", pcx);
}

TEST(PcxLineTest, RunsAndHighBytes)
{
    const struct
    {
        // A code byte with its top two bits set counts up to 63 repeats of the byte after it, so a
        // pixel of 0xC0 or more needs a count even when alone. The last pixel of a run is coded by
        // itself: three 5s become C2 5 5, and 70 equal pixels split into 63 + 6 + 1.
        std::vector<uint8_t> row;
        std::vector<uint8_t> code;
    } cases[] = {
        {{5, 5, 5, 7}, {0xC2, 5, 5, 7}},
        {{0xC5}, {0xC1, 0xC5}},
        {{0xC0, 0xC0}, {0xC1, 0xC0, 0xC1, 0xC0}},
        {{1, 2, 3}, {1, 2, 3}},
        {std::vector<uint8_t>(70, 0x10), {0xFF, 0x10, 0xC6, 0x10, 0x10}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> out;
        // The return value counts pixels taken in, not bytes put out: 70 for the row that codes to
        // 5 bytes.
        EXPECT_EQ(EncodePcxLine(out, c.row.data(), int(c.row.size())), int(c.row.size()));
        EXPECT_EQ(out, c.code) << "row of " << c.row.size();
    }
}

// The engine's own loaders read back the same pixels and colours.
TEST_F(PictureExportTest, ExportedPicturesReadBackThroughTheEngine)
{
    std::vector<uint8_t> pixels(37 * 5);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t((i * 53) % 251 + (i % 9 == 0 ? 200 : 0));
    const int16_t s = Sprite(37, 5, pixels);
    platform::PaletteEntry expected[256];
    GetPaletteEntries8(0, 256, expected);

    for (const char* name : {"back.bmp", "back.pcx"}) {
        const bool bmp = std::string(name).ends_with(".bmp");
        ASSERT_EQ(bmp ? WriteBmpFile(s, Path(name)) : WritePcxFile(s, Path(name)), 0);
        CPalId palette;
        CDibG dib;
        if (bmp)
            dib.LoadFromBmpFile(Path(name), &palette);
        else
            dib.LoadFromPcxFile(Path(name), &palette);
        ASSERT_EQ(dib.GetWidth(), 37) << name;
        ASSERT_EQ(dib.GetHeight(), 5) << name;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 37; ++x)
                ASSERT_EQ(dib.GetPixel(x, y), pixels[size_t(y) * 37 + x]) << name << " " << x;
        // Entries 0 to 9 and 246 to 255 are left out; in a Windows palette those twenty belong to
        // the system's static colours.
        for (int i = 10; i < 246; ++i) {
            EXPECT_EQ(palette.GetEntries()[i].red, expected[i].red) << name << " " << i;
            EXPECT_EQ(palette.GetEntries()[i].green, expected[i].green) << name << " " << i;
            EXPECT_EQ(palette.GetEntries()[i].blue, expected[i].blue) << name << " " << i;
        }
    }
}

// A failed export keeps the picture that was there and leaves no stray file.
TEST_F(PictureExportTest, FailuresKeepTheOldFile)
{
    const int16_t s = Sprite(64, 64, std::vector<uint8_t>(64 * 64, 9));
    dir.write("old.bmp", "the picture before");
    dir.write("old.pcx", "the picture before");

    EXPECT_EQ(WriteBmpFile(s, Path("missing/new.bmp")), kBmpOpenFailed);
    EXPECT_EQ(WritePcxFile(s, Path("missing/new.pcx")), kPcxOpenFailed);
    EXPECT_NE(WriteBmpFile(-1, Path("old.bmp")), 0);

    // A disk that fills up part way through the picture.
    struct rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    // The BMP needs 1078 + 64 * 64 = 5174 bytes and a PCX palette alone takes 769, so both exports
    // hit the limit. Only the soft limit changes, so it can be raised again.
    small.rlim_cur = 600;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int32_t bmp = WriteBmpFile(s, Path("old.bmp"));
    const int32_t pcx =
        WritePcxFile(Sprite(900, 2, std::vector<uint8_t>(1800, 0)), Path("old.pcx"));
    // The limit holds for whatever this process writes, test reports included, so it is lifted
    // before the results are checked.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(bmp, kPictureWriteFailed);
    EXPECT_EQ(pcx, kPictureWriteFailed);
    for (const char* name : {"old.bmp", "old.pcx"}) {
        const std::vector<uint8_t> kept = Bytes(Path(name));
        EXPECT_EQ(std::string(kept.begin(), kept.end()), "the picture before") << name;
    }
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.str()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 3); // the two old pictures and the block file
}

// A picture written over an existing file keeps the permissions its owner
// gave that file; a new file gets the usual ones.
TEST_F(PictureExportTest, ReplacedPicturesKeepTheirPermissions)
{
    namespace fs = std::filesystem;
    const int16_t s = Sprite(8, 8, std::vector<uint8_t>(64, 3));
    using Writer = int32_t (*)(int16_t, const std::string&);
    const struct
    {
        const char* name;
        Writer write;
        fs::perms mode;
    } cases[] = {
        {"shared.bmp", WriteBmpFile, fs::perms(0664)},
        {"private.pcx", WritePcxFile, fs::perms(0600)},
        {"locked.bmp", WriteBmpFile, fs::perms(0444)},
    };
    // Mode 0444 bars an ordinary user from opening the old file for writing, yet the export must
    // still succeed, replace the contents and leave the mode as it was.
    for (const auto& c : cases) {
        dir.write(c.name, "the picture before");
        fs::permissions(Path(c.name), c.mode);
        EXPECT_EQ(c.write(s, Path(c.name)), 0) << c.name;
        EXPECT_EQ(fs::status(Path(c.name)).permissions(), c.mode) << c.name;
        EXPECT_GT(Bytes(Path(c.name)).size(), 64u) << c.name << " was not replaced";
    }
    EXPECT_EQ(WriteBmpFile(s, Path("new.bmp")), 0);
    // Only the owner's read and write bits are checked, as the umask decides the others.
    EXPECT_EQ(fs::status(Path("new.bmp")).permissions() & fs::perms(0600), fs::perms(0600));
}

} // namespace
