// What the builder writes, read back by the engine's own palette and sprite
// readers, as the program reads it.

#include "engine/media/CCorPalette.h"
#include "engine/media/CResMgr.h"
#include "engine/media/CSoundMgr.h"
#include "engine/media/CSprite.h"
#include "engine/media/SoundHost.h"
#include "engine/media/SurfaceHost.h"
#include "support/temp_dir.h"
#include "tools/resbuild/Builder.h"
#include "tools/resbuild/Palette.h"

#include <gtest/gtest.h>
#include <optional>

#include <cstdlib>

using namespace resbuild;

namespace {

// Serves one resource file and the product's brightness per palette id.
class OneFileHost : public CSurfaceHost
{
public:
    explicit OneFileHost(CResMgr& mgr) : m_mgr(mgr) {}
    // Uses the same function that the builder compensates with, so loading a palette here undoes
    // what was stored for that id.
    double GetPaletteBrightness(int id) override { return PaletteBrightness(id); }
    CResMgr* GetResMgr(int) override { return &m_mgr; }

private:
    // Held by reference: the manager must outlive the host.
    CResMgr& m_mgr;
};

// The sound counterpart of OneFileHost, answering with the same manager whatever argument it is
// given.
class OneFileSoundHost : public CSoundHost
{
public:
    explicit OneFileSoundHost(CResMgr& mgr) : m_mgr(mgr) {}
    CResMgr* GetResMgr(int) override { return &m_mgr; }

private:
    CResMgr& m_mgr;
};

class ResbuildReaders : public ::testing::Test
{
protected:
    // Writes the sources and a manifest, builds the block, then opens the result. The items text
    // is appended after the block and palette lines, so each item needs its own line end. A
    // manager that is already open must be closed first.
    void Build(int block, const std::string& items)
    {
        dir.write("p.pal", "static\n"
                           "10 #000000\n"
                           "11 #808080 mid-grey\n"
                           "ramp beam 26 6 #ff6a5a #5a0c08\n"
                           "200 #3c9cf0\n");
        dir.write("a.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='7' height='3'>"
                           "<rect x='0' y='0' width='7' height='2' fill='#3c9cf0'/>"
                           "<rect x='3' y='2' width='4' height='1' fill='#808080'/></svg>");
        auto manifest =
            dir.write("m.txt", "block " + std::to_string(block) + "\npalette p.pal\n" + items);
        path = (dir / "Zudur.res").string();
        WriteBlockFile(BuildBlock(LoadManifest(manifest.string())), path);
        ASSERT_EQ(mgr.Open(path), 1);
        // Installed once the file is open. A second Build in the same test destroys the earlier
        // scope before making the new one.
        m_hosts.emplace(host);
    }

    // The order of these members matters, as they are destroyed from last to first: the host scope
    // ends before the host, the host before the manager, and the manager before the directory
    // holding its file.
    kvtest::TempDir dir;
    std::string path;
    CResMgr mgr;
    OneFileHost host{mgr};
    std::optional<ScopedMediaHosts> m_hosts;
};

} // namespace

TEST_F(ResbuildReaders, PaletteShowsTheSourceColoursAfterBrightening)
{
    for (int block : {0, 1, 4}) {
        // Each round rewrites the same file, so the one from the round before is closed first.
        mgr.Close();
        Build(block, "PAL " + std::to_string(block * 1000) + " p.pal\n");
        PaletteSource source = LoadPalette((dir / "p.pal").string());
        CCorPalette palette(block * 1000);
        ASSERT_EQ(palette.Load(), 1) << block;
        const platform::PaletteEntry* shown = palette.GetEntries();
        // Samples the static colours at both ends, the single entries 10, 11 and 200, and the
        // first, third and last steps of the ramp.
        for (int i : {1, 7, 10, 11, 26, 28, 31, 200, 249, 255}) {
            EXPECT_NEAR(shown[i].red, source.colours[i].r, 2)
                << "block " << block << " index " << i;
            EXPECT_NEAR(shown[i].green, source.colours[i].g, 2)
                << "block " << block << " index " << i;
            EXPECT_NEAR(shown[i].blue, source.colours[i].b, 2)
                << "block " << block << " index " << i;
        }
        // Index 0 is black as well, through the static line, yet 10 is the expected answer.
        EXPECT_EQ(host.GetDarkestIndex(), 10);
    }
}

TEST_F(ResbuildReaders, SpritesLoadInBothForms)
{
    // The same drawing in plain and compressed form, so both ids must give identical pixels.
    Build(4, "SPR 4010 a.svg noaa\nSPR 4011 a.svg noaa compress\n");
    for (int id : {4010, 4011}) {
        CSprite sprite(id);
        ASSERT_EQ(sprite.Load(), 1) << id;
        ASSERT_EQ(sprite.GetWidth(), 7);
        ASSERT_EQ(sprite.GetHeight(), 3);
        ASSERT_EQ(sprite.GetRowBytes(), 8);
        // Seven pixels pad to 8 bytes, so the rows start at 0, 8 and 16. In the last one the
        // second rectangle begins at x 3, leaving the first three pixels see-through.
        const uint8_t* bits = sprite.GetBits();
        for (int x = 0; x < 7; ++x) {
            EXPECT_EQ(bits[x], 200) << id;
            EXPECT_EQ(bits[8 + x], 200) << id;
            EXPECT_EQ(bits[16 + x], x < 3 ? 0 : 11) << id << " bottom row, x " << x;
        }
    }
}

TEST_F(ResbuildReaders, SoundsLoadAsWaveImages)
{
    dir.write("s.snd", "tone 440 30\n");
    Build(4, "SND 4990 s.snd\n");
    OneFileSoundHost soundHost(mgr);
    // The sound host joins the surface host that Build installed, and must be in place before the
    // sound is read.
    ScopedMediaHosts scoped(soundHost);
    CSoundMgr sounds;
    // Reading comes first; the size and data queries below then look up the loaded sound by id.
    CSoundRec* rec = sounds.ReadSoundResource(4990);
    ASSERT_NE(rec, nullptr);
    CResDirEntry* entry = mgr.FindItem(MakeResType("SND"), 4990);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(sounds.GetSoundSize(4990), entry->size);
    const uint8_t* data = sounds.GetSoundData(4990);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), 4), "RIFF")
        << "read as a wave image, not as a compressed sound";
}
