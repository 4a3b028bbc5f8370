/*
 * Checks the reader of resource files: opening, looking up items by type and id, reading them
 * plain or compressed, and the read cache used on Win32s. Files come from the resource writer or,
 * where a broken layout is wanted, are put together byte by byte. A test saves one, opens it with
 * a manager and gets directory entries from FindItem, which the read calls then take. An entry
 * carries its own read position, so the order of reads on one item matters. Damaged contents must
 * fail without asking for the CD, which the recording message box reveals.
 */
#include "engine/media/CResMgr.h"
#include "media_test_support.h"
#include "platform/byteorder.h"
#include "platform/services.h"
#include "support/temp_dir.h"
#include "tools/reswriter/ResWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace mediatest;
using reswriter::ResFileWriter;

namespace {

constexpr uint32_t kSPR = MakeResType("SPR");
constexpr uint32_t kSND = MakeResType("SND");
constexpr uint32_t kANI = MakeResType("ANI");
constexpr uint32_t kBIN = MakeResType("BIN");

// The letters are packed with the first one highest. A code of three letters leaves the top byte
// zero, so "SPR" is 0x00535052 and not 0x53505200.
static_assert(kSPR == 0x00535052);
static_assert(MakeResType("ABCD") == 0x41424344);

// Multiplying by 7 alone would repeat every 256 bytes. Adding i >> 8 shifts each run by one, so
// byte 256 is seed + 1 where byte 0 is seed, and a read from the wrong run shows up.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed = 0)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(i * 7 + seed + (i >> 8));
    return v;
}

// The caller must keep from + n within the vector, as no bounds are checked here.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& v, size_t from, size_t n)
{
    return {v.begin() + static_cast<ptrdiff_t>(from), v.begin() + static_cast<ptrdiff_t>(from + n)};
}

// A file laid out by hand, for what the writer would never produce.
struct RawEntry
{
    // Room for four code bytes and the terminator of the literal; "SPR\0" fills all five. RawFile
    // writes the first four.
    const char code[5];
    uint16_t id;
    uint32_t offset;
    uint32_t size;
};

// The header takes 8 bytes: magic, directory offset and a zero word. Items follow it, so the first
// item has file offset 8, and each directory entry after them takes 16 bytes. Entries are written
// in the order given and offsets and sizes go in unchecked, so a test must sort them itself and
// may make them wrong.
std::vector<uint8_t> RawFile(const std::vector<uint8_t>& items, const std::vector<RawEntry>& dir)
{
    platform::ByteWriter w;
    w.PutU16LE(0x921A);
    w.PutU32LE(static_cast<uint32_t>(8 + items.size()));
    w.PutU16LE(0);
    w.PutBytes(items.data(), items.size());
    for (const RawEntry& e : dir) {
        w.PutBytes(e.code, 4);
        w.PutU16LE(e.id);
        w.PutU32LE(e.offset);
        w.PutU32LE(e.size);
        w.PutU16LE(0);
    }
    return w.Take();
}

class ResMgrTest : public ::testing::Test
{
protected:
    ResMgrTest()
        : m_hostScope(host),
          m_boxScope(platform::WithService(&platform::Services::messageBox, &box))
    {
    }

    // Gives back the full path, ready to pass to Open.
    std::string Save(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        return dir.write(name, std::string(bytes.begin(), bytes.end())).string();
    }
    std::string Save(const std::string& name, const ResFileWriter& writer)
    {
        return Save(name, writer.Build());
    }

    PromptFlagsReset m_flags;
    TestHost host;
    ScopedMediaHosts m_hostScope;
    // Any prompt is unexpected here: the box records it and answers Cancel.
    ActingMessageBox box;
    platform::ScopedServices m_boxScope;
    kvtest::TempDir dir;
    // Declared last and so destroyed first, while the host, the message box and the folder are
    // still there.
    CResMgr mgr;
};

TEST_F(ResMgrTest, FindsEveryItemOfTheSortedDirectory)
{
    ResFileWriter w;
    // Added out of order; the writer sorts the directory.
    const uint16_t ids[] = {4007, 4001, 4999, 4002, 4500, 4003, 4100};
    for (uint16_t id : ids) {
        // Sizes depend on both type and id, so an entry mixed up with another is likely to be
        // noticed. For id 4007 the sprite has 8 bytes and the sound 19.
        w.Add(kSPR, id, Pattern(id % 50 + 1));
        w.Add(kSND, id, Pattern(id % 30 + 2));
    }
    w.Add("ABCD", 7, Pattern(3));
    ASSERT_EQ(mgr.Open(Save("Zudur4.res", w)), 1);
    EXPECT_TRUE(mgr.IsOpen());

    for (uint16_t id : ids) {
        CResDirEntry* spr = mgr.FindItem(kSPR, id);
        ASSERT_NE(spr, nullptr) << id;
        EXPECT_EQ(spr->type, kSPR);
        EXPECT_EQ(spr->id, id);
        EXPECT_EQ(spr->size, id % 50 + 1u);
        EXPECT_EQ(spr->position, 0u);
        EXPECT_EQ(spr->owner, &mgr);
        CResDirEntry* snd = mgr.FindItem(kSND, id);
        ASSERT_NE(snd, nullptr) << id;
        EXPECT_EQ(snd->size, id % 30 + 2u);
    }
    EXPECT_NE(mgr.FindItem(MakeResType("ABCD"), 7), nullptr);
    // The misses cover an id in a gap between present ones, ids below and above all sprites, a
    // type the file lacks, and a present type with a wrong id.
    EXPECT_EQ(mgr.FindItem(kSPR, 4004), nullptr);
    EXPECT_EQ(mgr.FindItem(kSPR, 0), nullptr);
    EXPECT_EQ(mgr.FindItem(kSPR, 5000), nullptr);
    EXPECT_EQ(mgr.FindItem(kANI, 4001), nullptr);
    EXPECT_EQ(mgr.FindItem(MakeResType("ABCD"), 8), nullptr);
}

TEST_F(ResMgrTest, TypeCodesAreStoredInReadingOrder)
{
    const std::vector<uint8_t> items = Pattern(10);
    // Sorted by the number of the type, not by its letters: 0x00535052 comes before 0x41424344, so
    // SPR stands in front of ABCD.
    const auto bytes = RawFile(items, {{"SPR\0", 4001, 8, 4}, {"ABCD", 7, 12, 6}});
    ASSERT_EQ(mgr.Open(Save("codes.res", bytes)), 1);

    CResDirEntry* spr = mgr.FindItem(0x00535052, 4001);
    ASSERT_NE(spr, nullptr);
    EXPECT_EQ(spr->offset, 8u);
    CResDirEntry* abcd = mgr.FindItem(0x41424344, 7);
    ASSERT_NE(abcd, nullptr);
    EXPECT_EQ(abcd->size, 6u);

    // The zero is the last byte in the file but becomes the highest byte of the number.
    const uint8_t three[4] = {'S', 'P', 'R', 0};
    const uint8_t four[4] = {'A', 'B', 'C', 'D'};
    EXPECT_EQ(ResTypeFromFileBytes(three), 0x00535052u);
    EXPECT_EQ(ResTypeFromFileBytes(four), 0x41424344u);
}

TEST_F(ResMgrTest, RefusesFilesThatAreNotResourceFiles)
{
    const std::vector<uint8_t> body = Pattern(40);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    // Five bytes, where a header needs eight.
    cases.push_back({"short header", {0x1A, 0x92, 0x08, 0x00, 0x00}});
    {
        auto b = RawFile(body, {});
        b[0] = 0x92;
        b[1] = 0x1A; // the magic in the wrong byte order
        cases.push_back({"big-endian magic", b});
    }
    {
        auto b = RawFile(body, {});
        // One past the end: the file has 48 bytes and the offset says 49. An offset equal to the
        // size is valid and means an empty directory.
        platform::StoreU32LE(b.data() + 2, static_cast<uint32_t>(b.size() + 1));
        cases.push_back({"directory beyond the end", b});
    }
    {
        auto b = RawFile(body, {});
        // Adding one 16-byte entry to this offset wraps to 0 in 32 bits, so a check on such a sum
        // would wrongly let it through.
        platform::StoreU32LE(b.data() + 2, 0xFFFFFFF0u);
        cases.push_back({"directory far beyond the end", b});
    }
    {
        auto b = RawFile(body, {});
        // Within the file but inside the 8-byte header, so a test against the file size alone
        // would accept it.
        platform::StoreU32LE(b.data() + 2, 4);
        cases.push_back({"directory inside the header", b});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same manager is used for all cases, so a refused file must leave it closed and ready
        // for the next Open.
        EXPECT_EQ(mgr.Open(Save("bad.res", c.bytes)), 0);
        EXPECT_FALSE(mgr.IsOpen());
        EXPECT_EQ(mgr.FindItem(kSPR, 4001), nullptr);
    }
    EXPECT_TRUE(box.texts.empty()); // bad contents are no reason to ask for the CD
}

TEST_F(ResMgrTest, AMissingFileFailsTheOpen)
{
    // Without this the missing file would bring up the CD prompt; here the open has to fail at
    // once.
    g_CDPromptEnabled = false;
    EXPECT_EQ(mgr.Open((dir / "Zudur9.res").string()), 0);
    EXPECT_FALSE(mgr.IsOpen());
}

TEST_F(ResMgrTest, DirectoryRunsToTheEndInWholeEntries)
{
    {
        // Directory offset equal to the file size: no entries.
        auto b = RawFile(Pattern(5), {});
        ASSERT_EQ(mgr.Open(Save("empty.res", b)), 1);
        EXPECT_TRUE(mgr.IsOpen());
        EXPECT_EQ(mgr.FindItem(kSPR, 4001), nullptr);
        // A type and id of zero would match a blank entry, so this shows that none was made up for
        // the empty directory.
        EXPECT_EQ(mgr.FindItem(0, 0), nullptr);
    }
    {
        // Two entries and 7 bytes that do not make a third.
        auto b = RawFile(Pattern(8), {{"SND\0", 4001, 8, 4}, {"SPR\0", 4001, 12, 4}});
        // The directory then spans 39 bytes, which is two entries of 16 and 7 left over.
        b.insert(b.end(), 7, 0xEE);
        ASSERT_EQ(mgr.Open(Save("trailing.res", b)), 1);
        CResDirEntry* snd = mgr.FindItem(kSND, 4001);
        CResDirEntry* spr = mgr.FindItem(kSPR, 4001);
        ASSERT_NE(snd, nullptr);
        ASSERT_NE(spr, nullptr);
        uint8_t buf[4];
        // The sprite starts at file offset 12, which is byte 4 of the items once the 8 header
        // bytes are taken off.
        ASSERT_EQ(mgr.ReadItem(buf, spr), 1);
        EXPECT_EQ(std::vector<uint8_t>(buf, buf + 4), Slice(Pattern(8), 4, 4));
    }
}

TEST_F(ResMgrTest, CloseForgetsTheDirectory)
{
    ResFileWriter w;
    w.Add(kSPR, 4001, Pattern(20));
    const std::string path = Save("close.res", w);
    ASSERT_EQ(mgr.Open(path), 1);
    ASSERT_NE(mgr.FindItem(kSPR, 4001), nullptr);

    EXPECT_EQ(mgr.Close(), 1);
    EXPECT_FALSE(mgr.IsOpen());
    EXPECT_EQ(mgr.FindItem(kSPR, 4001), nullptr);
    uint8_t buf[4];
    // Offset 8 was valid while the file was open, so the failure comes from the close and not from
    // the range.
    EXPECT_EQ(mgr.ReadBytes(buf, 4, 8), 0);
    // Closing again with nothing open still reports success.
    EXPECT_EQ(mgr.Close(), 1);

    ASSERT_EQ(mgr.Open(path), 1);
    EXPECT_NE(mgr.FindItem(kSPR, 4001), nullptr);
}

TEST_F(ResMgrTest, ReadsFollowTheItemsReadPosition)
{
    const auto data = Pattern(64, 3);
    ResFileWriter w;
    w.Add(kBIN, 4010, Pattern(17)); // something in front, so offsets are not 8
    w.Add(kBIN, 4011, data);
    ASSERT_EQ(mgr.Open(Save("pos.res", w)), 1);
    CResDirEntry* e = mgr.FindItem(kBIN, 4011);
    ASSERT_NE(e, nullptr);

    std::vector<uint8_t> buf(64);
    // Each read starts where the last one on this entry ended, so two reads of 10 cover bytes 0 to
    // 19 and leave the position at 20.
    ASSERT_EQ(mgr.Read(buf.data(), e, 10), 1);
    EXPECT_EQ(Slice(buf, 0, 10), Slice(data, 0, 10));
    ASSERT_EQ(mgr.Read(buf.data(), e, 10), 1);
    EXPECT_EQ(Slice(buf, 0, 10), Slice(data, 10, 10));
    EXPECT_EQ(e->position, 20u);

    // ReadAt moves the position for good: it ends at 0 + 5 and does not return to 20.
    ASSERT_EQ(mgr.ReadAt(buf.data(), e, 5, 0), 1);
    EXPECT_EQ(Slice(buf, 0, 5), Slice(data, 0, 5));
    EXPECT_EQ(e->position, 5u);

    ASSERT_EQ(mgr.ReadItem(buf.data(), e), 1);
    EXPECT_EQ(buf, data);
    EXPECT_EQ(e->position, 5u); // a whole-item read leaves the position alone

    // ReadBytes takes an offset in the file, not in the item, so the item's own offset is added.
    // Bytes 61 to 63 are the last three of 64.
    ASSERT_EQ(mgr.ReadBytes(buf.data(), 3, e->offset + 61), 1);
    EXPECT_EQ(Slice(buf, 0, 3), Slice(data, 61, 3));
}

TEST_F(ResMgrTest, ReadsOutsideTheFileFailAndKeepThePosition)
{
    // One entry lies partly beyond the end of the file, one wholly.
    const auto bytes = RawFile(Pattern(16), {{"BIN\0", 1, 8, 10},
                                             {"BIN\0", 2, 20, 100},
                                             {"BIN\0", 3, 0x7FFFFFF0, 16},
                                             {"BIN\0", 4, 24, 0}});
    // The file has 8 + 16 + 4 * 16 = 88 bytes. Entry 2 claims bytes 20 to 119. Entry 3 ends at
    // 0x80000000, just above the largest signed 32-bit number.
    ASSERT_EQ(mgr.Open(Save("beyond.res", bytes)), 1);
    std::vector<uint8_t> buf(128);

    CResDirEntry* partly = mgr.FindItem(kBIN, 2);
    ASSERT_NE(partly, nullptr);
    EXPECT_EQ(mgr.ReadItem(buf.data(), partly), 0);
    // 20 + 80 = 100 lies past 88. The position must stay at 0, so that a later read does not skip
    // bytes that were not delivered.
    EXPECT_EQ(mgr.Read(buf.data(), partly, 80), 0); // the file ends at 88
    EXPECT_EQ(partly->position, 0u);

    CResDirEntry* wholly = mgr.FindItem(kBIN, 3);
    ASSERT_NE(wholly, nullptr);
    EXPECT_EQ(mgr.Read(buf.data(), wholly, 4), 0);
    EXPECT_EQ(wholly->position, 0u);

    // The neighbouring good item still reads, and a read that would run
    // past the file's end from a good item fails without moving it.
    CResDirEntry* good = mgr.FindItem(kBIN, 1);
    ASSERT_NE(good, nullptr);
    ASSERT_EQ(mgr.Read(buf.data(), good, 10), 1);
    // Offset 8, position 10 and this count add up to 2 when cut to 32 bits, which would look like
    // a valid end. The sum must not be allowed to wrap.
    EXPECT_EQ(mgr.Read(buf.data(), good, 0xFFFFFFF0u), 0);
    EXPECT_EQ(good->position, 10u);

    // An empty item reads as nothing, successfully.
    CResDirEntry* empty = mgr.FindItem(kBIN, 4);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(mgr.ReadItem(buf.data(), empty), 1);

    // None of this is a missing CD.
    EXPECT_TRUE(box.texts.empty());
}

TEST_F(ResMgrTest, CompressedItemsInflate)
{
    const auto big = Pattern(3000, 9);
    const auto small = Pattern(20, 1);
    ResFileWriter w;
    w.AddCompressed(kSND, 4001, big);
    // Smaller than the 100 bytes looked at for the marker, and followed by
    // another item.
    w.AddCompressed(kSND, 4002, small);
    w.Add(kSND, 4003, Pattern(200, 5));
    ASSERT_EQ(mgr.Open(Save("packed.res", w)), 1);

    CResDirEntry* e1 = mgr.FindItem(kSND, 4001);
    ASSERT_NE(e1, nullptr);
    uint32_t size = 0;
    auto out = mgr.ReadCompressedItem(e1, size);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(size, big.size());
    EXPECT_EQ(std::vector<uint8_t>(out.get(), out.get() + size), big);

    CResDirEntry* e2 = mgr.FindItem(kSND, 4002);
    ASSERT_NE(e2, nullptr);
    // Guards the setup: if the packed form grew to 100 bytes or more, the case of a short item
    // would no longer be tested.
    ASSERT_LT(e2->size, 100u);
    out = mgr.ReadCompressedItem(e2, size);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(size, small.size());
    EXPECT_EQ(std::vector<uint8_t>(out.get(), out.get() + size), small);
}

TEST_F(ResMgrTest, CompressedItemsThatDoNotHoldWhatTheyClaimAreRefused)
{
    // In a packed item the claimed size is stored at byte 26, the length of the stream at byte 30,
    // and the stream itself starts at byte 34. The cases below damage one of these parts at a
    // time.
    const auto data = Pattern(500, 2);
    const auto good = reswriter::WrapCompressed(data);
    const size_t streamLength = good.size() - 34;
    // Works on a copy, so each case starts from the good item and differs in a single number.
    auto patched = [&](size_t at, uint32_t value) {
        auto v = good;
        platform::StoreU32LE(v.data() + at, value);
        return v;
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> item;
    };
    std::vector<Case> cases;
    cases.push_back({"no marker", Pattern(120)});
    {
        std::vector<uint8_t> v = {' '};
        v.insert(v.end(), good.begin(), good.end());
        cases.push_back({"marker not at the start", v});
    }
    // Ends at byte 30, just before the stream length, so the header can't be read whole.
    cases.push_back({"header cut short", Slice(good, 0, 30)});
    cases.push_back(
        {"stream longer than the item", patched(30, static_cast<uint32_t>(streamLength + 1))});
    // Adding the 34 header bytes wraps to 18 in 32 bits, which would seem to fit into the item.
    cases.push_back({"stream far longer than the item", patched(30, 0xFFFFFFF0u)});
    cases.push_back({"stream cut short", patched(30, static_cast<uint32_t>(streamLength / 2))});
    // The stream holds 500 bytes and the claim says 499. Writing the full result into a buffer of
    // the claimed size would overrun it.
    cases.push_back(
        {"claimed size too small", patched(26, static_cast<uint32_t>(data.size() - 1))});
    cases.push_back({"claimed size zero", patched(26, 0)});
    {
        auto v = good;
        // Starts 6 bytes into the stream, so the header and its numbers stay valid and the fault
        // has to be found while inflating.
        for (size_t i = 40; i < 60 && i < v.size(); ++i)
            v[i] ^= 0x5A;
        cases.push_back({"corrupt stream", v});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResFileWriter w;
        w.Add(kSND, 4001, c.item);
        // A neighbour that an overlong read would run into.
        w.Add(kSND, 4002, reswriter::WrapCompressed(Pattern(300)));
        CResMgr m;
        ASSERT_EQ(m.Open(Save("bad-packed.res", w)), 1);
        // An arbitrary value that must survive, since a refused item may not change the caller's
        // size.
        uint32_t size = 12345;
        EXPECT_EQ(m.ReadCompressedItem(m.FindItem(kSND, 4001), size), nullptr);
        EXPECT_EQ(size, 12345u);
    }
    EXPECT_TRUE(box.texts.empty());
}

TEST_F(ResMgrTest, CompressedItemClaimingAHugeSizeGivesWhatItHolds)
{
    // The size inflated is what the stream holds; a claim no stream of that
    // length could meet costs no memory.
    const auto data = Pattern(700, 4);
    auto item = reswriter::WrapCompressed(data);
    // Overwrites the claimed size at byte 26. A claim that is too small is refused, but one that
    // is too large gives the 700 bytes really held, and size reports those.
    platform::StoreU32LE(item.data() + 26, 0xFFFFFFFFu);
    ResFileWriter w;
    w.Add(kSND, 4001, item);
    ASSERT_EQ(mgr.Open(Save("huge.res", w)), 1);
    uint32_t size = 0;
    auto out = mgr.ReadCompressedItem(mgr.FindItem(kSND, 4001), size);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(size, data.size());
    EXPECT_EQ(std::vector<uint8_t>(out.get(), out.get() + size), data);
}

// The same reads give the same bytes and positions with and without the
// Win32s read cache.
class ResMgrReadCacheTest : public ResMgrTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(ResMgrReadCacheTest, ServesTheSameBytesAsTheFile)
{
    // Runs once with the cache and once without. Both runs must meet the same expectations, which
    // is how the two paths are compared.
    host.win32s = GetParam();
    const auto spr = Pattern(200, 1);
    const auto snd = Pattern(120, 2);
    const auto ani = Pattern(90, 3);
    ResFileWriter w;
    w.Add(kSPR, 4001, spr);
    w.Add(kSND, 4001, snd);
    w.Add(kANI, 4001, ani);
    ASSERT_EQ(mgr.Open(Save("cache.res", w)), 1);
    CResDirEntry* s = mgr.FindItem(kSPR, 4001);
    CResDirEntry* n = mgr.FindItem(kSND, 4001);
    CResDirEntry* a = mgr.FindItem(kANI, 4001);
    ASSERT_TRUE(s && n && a);

    struct Step
    {
        CResDirEntry* entry;
        // A negative value picks Read, which goes on from the entry's position; other values pick
        // ReadAt.
        int64_t at; // -1: from the current position
        uint32_t count;
        const std::vector<uint8_t>* data;
        bool ok;
    };
    // Types are switched between reads so that bytes cached for one item would show if they were
    // served for another. Within a type the steps go forwards, jump back, read the whole item and
    // run past its end.
    const Step steps[] = {
        {s, -1, 10, &spr, true},  {s, -1, 10, &spr, true}, {s, 0, 5, &spr, true},
        {s, -1, 25, &spr, true},  {n, -1, 40, &snd, true}, {s, -1, 30, &spr, true},
        {s, 150, 10, &spr, true}, {s, -1, 40, &spr, true}, {s, 0, 200, &spr, true},
        {s, 0, 199, &spr, true},  {s, -1, 2, &spr, true},  {s, 0, 1, &spr, true},
        {a, -1, 45, &ani, true},  {n, -1, 80, &snd, true}, {n, -1, 1, &snd, true},
        {a, -1, 45, &ani, true},  {n, 0, 120, &snd, true}, {s, 0, 100, &spr, true},
    };
    std::vector<uint8_t> buf(256);
    int i = 0;
    for (const Step& st : steps) {
        SCOPED_TRACE(i++);
        // Noted before the call, because the read itself moves the position.
        const uint32_t from = st.at < 0 ? st.entry->position : static_cast<uint32_t>(st.at);
        const int ok =
            st.at < 0 ? mgr.Read(buf.data(), st.entry, st.count)
                      : mgr.ReadAt(buf.data(), st.entry, st.count, static_cast<uint32_t>(st.at));
        ASSERT_EQ(ok, st.ok ? 1 : 0);
        // The file continues after an item, so a read past its end still
        // works; compare only what lies inside the item.
        const size_t inside =
            std::min<size_t>(st.count, st.data->size() - std::min<size_t>(from, st.data->size()));
        // Reading 2 bytes at 199 of the 200-byte sprite leaves 1 byte to compare. Reading 1 byte
        // at 120 of the 120-byte sound leaves none.
        EXPECT_EQ(Slice(buf, 0, inside), Slice(*st.data, from, inside));
        // The position moves by the full count even past the item's end, so after that sprite read
        // it is 201.
        EXPECT_EQ(st.entry->position, from + st.count);
    }
}

INSTANTIATE_TEST_SUITE_P(Win32s, ResMgrReadCacheTest, ::testing::Bool());

TEST_F(ResMgrTest, OnWin32sAFailedCacheFillServesNothingLater)
{
    // The sound's data lies past the end of the file, so filling the cache
    // with it fails after a sprite was half read from the cache. A read of
    // another type in between clears the refused flag; the sound must still
    // come from the file (and fail), never from the sprite's old position.
    host.win32s = true;
    g_CDPromptEnabled = false;
    const std::vector<uint8_t> items = Pattern(300, 4);
    // The animation fills file bytes 8 to 57 and the sprite 58 to 257, both inside the file. The
    // sound's offset of 100000 is far beyond it.
    const auto bytes = RawFile(
        items, {{"ANI\0", 4001, 8, 50}, {"SND\0", 4001, 100000, 200}, {"SPR\0", 4001, 58, 200}});
    ASSERT_EQ(mgr.Open(Save("stale.res", bytes)), 1);
    CResDirEntry* ani = mgr.FindItem(kANI, 4001);
    CResDirEntry* snd = mgr.FindItem(kSND, 4001);
    CResDirEntry* spr = mgr.FindItem(kSPR, 4001);
    ASSERT_TRUE(ani && snd && spr);

    uint8_t buf[64] = {};
    ASSERT_EQ(mgr.Read(buf, spr, 10), 1);
    // Asks for the sound at 10, the very position the sprite read has just reached. A cache that
    // compared just the position would hand out sprite bytes here.
    EXPECT_EQ(mgr.ReadAt(buf, snd, 10, 10), 0);
    ASSERT_EQ(mgr.Read(buf, ani, 10), 1);
    EXPECT_EQ(mgr.ReadAt(buf, snd, 10, 10), 0);
    // The start of the sound is tried too, since a fresh fill of the cache must fail just like a
    // read further in.
    EXPECT_EQ(mgr.ReadAt(buf, snd, 10, 0), 0);
    // The sprite is read again from the file, whole and right.
    std::vector<uint8_t> whole(200);
    ASSERT_EQ(mgr.ReadAt(whole.data(), spr, 200, 0), 1);
    // The sprite's file offset 58 less the 8 header bytes gives byte 50 of the items.
    EXPECT_EQ(whole, Slice(items, 50, 200));
}

TEST_F(ResMgrTest, OnWin32sSmallSpritesAreReadOnceAndServedFromMemory)
{
    // After the first read the file is cut short: whatever still reads came
    // from the cache.
    host.win32s = true;
    g_CDPromptEnabled = false;
    struct Case
    {
        uint32_t size;
        bool cached;
    };
    // The two sizes sit on either side of the limit: 50000 bytes are still cached, 50001 are not.
    for (const Case c : {Case{50000, true}, Case{50001, false}}) {
        SCOPED_TRACE(c.size);
        const auto data = Pattern(c.size, 6);
        ResFileWriter w;
        w.Add(kSPR, 4001, data);
        const std::string path = Save("win32s.res", w);
        CResMgr m;
        ASSERT_EQ(m.Open(path), 1);
        CResDirEntry* e = m.FindItem(kSPR, 4001);
        ASSERT_NE(e, nullptr);

        std::vector<uint8_t> buf(c.size);
        ASSERT_EQ(m.Read(buf.data(), e, 10), 1);
        // Leaves just the 8 header bytes. The manager still has the file open and its directory
        // loaded, so the entry stays usable while the item's data is gone.
        std::filesystem::resize_file(path, 8);
        const int ok = m.Read(buf.data() + 10, e, c.size - 10);
        EXPECT_EQ(ok, c.cached ? 1 : 0);
        if (c.cached) {
            // Compares all bytes, those read before the cut and those served after it, so the join
            // at byte 10 is checked as well.
            EXPECT_EQ(buf, data);
        }
    }
}

} // namespace
