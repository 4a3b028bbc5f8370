/*
 * Tests the helpers that compare output with a stored golden copy, or store the output when
 * KV_UPDATE_GOLDENS is set. ScopedUpdate fixes that variable for a block, and a temporary
 * directory holds the goldens, so the result does not depend on how the test run was started. One
 * test walks through matches and failure messages, the other rewrites goldens and then compares
 * against them.
 */
#include "support/golden.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// A 3 x 2 picture as the golden helper stores it.
const std::vector<uint8_t> kPixels = {1, 2, 3, 4, 5, 6};
const std::string kPgm = std::string("P5\n3 2\n255\n") + "\x01\x02\x03\x04\x05\x06";

// KV_UPDATE_GOLDENS as a test sets it (unset for null), put back afterwards.
class ScopedUpdate
{
public:
    explicit ScopedUpdate(const char* value)
    {
        // Copied into a string before Set runs, because setenv and unsetenv may invalidate the
        // pointer getenv returned.
        if (const char* old = std::getenv("KV_UPDATE_GOLDENS"))
            m_old = old;
        Set(value);
    }
    ~ScopedUpdate() { Set(m_old ? m_old->c_str() : nullptr); }

private:
    static void Set(const char* value)
    {
        if (value)
            setenv("KV_UPDATE_GOLDENS", value, 1);
        else
            unsetenv("KV_UPDATE_GOLDENS");
    }
    // Empty means the variable was not set at all, which differs from set to an empty string; the
    // destructor restores either state.
    std::optional<std::string> m_old;
};

TEST(GoldenTest, PicturesAndFilesMatchOnlyTheirStoredCopy)
{
    const ScopedUpdate comparing(nullptr);
    kvtest::TempDir dir;
    const std::string pgm = dir.write("p.pgm", kPgm).string();
    const std::string file = dir.write("f.bin", "abc").string();
    const std::string missing = (dir / "none").string();
    std::vector<uint8_t> other = kPixels;
    // Index 4 in rows of 3 is x 1, y 1, where the golden holds 5.
    other[4] = 9;

    // The 2 x 3 case has the right number of pixels and fails only on the stored size. The 3 x 3
    // case fails earlier, on its own pixel count. A file that is not a PGM reports the same
    // message as a missing one.
    struct
    {
        std::vector<uint8_t> pixels;
        int width, height;
        std::string path;
        bool match;
        std::string why;
    } pictures[] = {
        {kPixels, 3, 2, pgm, true, ""},
        {other, 3, 2, pgm, false, "first difference at x 1 y 1: golden 5, got 9"},
        {kPixels, 2, 3, pgm, false, "golden size differs"},
        {kPixels, 3, 3, pgm, false, "the picture has 6 pixels for 3 x 3"},
        {kPixels, 3, 2, missing, false, "cannot read golden " + missing},
        {kPixels, 3, 2, file, false, "cannot read golden " + file},
    };
    for (const auto& c : pictures) {
        std::string why;
        EXPECT_EQ(kvtest::MatchesGoldenPicture(c.path, c.width, c.height, c.pixels, &why), c.match)
            << c.why;
        EXPECT_EQ(why, c.why);
    }

    struct
    {
        std::vector<uint8_t> bytes;
        std::string path;
        bool match;
        std::string why;
    } files[] = {
        {{'a', 'b', 'c'}, file, true, ""},
        {{'a', 'x', 'c'}, file, false, "first difference at byte 1"},
        {{'a', 'b'}, file, false, "golden has 3 bytes, got 2"},
        {{'a'}, missing, false, "cannot read golden " + missing},
    };
    for (const auto& c : files) {
        std::string why;
        EXPECT_EQ(kvtest::MatchesGoldenFile(c.path, c.bytes, &why), c.match) << c.why;
        EXPECT_EQ(why, c.why);
    }
}

TEST(GoldenTest, ARewritingRunStoresTheOutput)
{
    kvtest::TempDir dir;
    const std::string pgm = (dir / "p.pgm").string();
    const std::string file = (dir / "f.bin").string();
    std::string why;
    {
        // Confined to this block so that the variable is restored before the stored files are
        // read. Neither golden exists yet, so both calls have to create theirs.
        const ScopedUpdate rewriting("1");
        EXPECT_TRUE(kvtest::MatchesGoldenPicture(pgm, 3, 2, kPixels, &why)) << why;
        EXPECT_TRUE(kvtest::MatchesGoldenFile(file, {7, 8}, &why)) << why;
    }
    EXPECT_EQ(kvtest::TempDir::read(pgm), kPgm);
    EXPECT_EQ(kvtest::TempDir::read(file), "\x07\x08");
    const ScopedUpdate comparing(nullptr);
    EXPECT_TRUE(kvtest::MatchesGoldenPicture(pgm, 3, 2, kPixels, &why)) << why;
}

} // namespace
