// Saved-work slot records: reading checks every record, and a save lands
// whole or leaves the previous file as it was.

#include "engine/runtime/CResFile.h"
#include "engine/runtime/ScreenApi.h"
#include "labs/rovar/slots/SlotRecords.h"
#include "labs/rovar/table/LayoutRecords.h"
#include "platform/byteorder.h"
#include "platform/files.h"
#include "slot_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace {

using slottest::TableImage;

// Each pixel is `first + x + y`, so any two neighbours differ and a read with the wrong row step
// shows up. With first 46 an 8 by 6 picture runs from 46 at the top left to 46 + 7 + 5 = 58 at the
// bottom right. Rows are stepped by the sprite's own row bytes, which need not equal the width.
// The caller disposes the sprite.
int16_t Picture(int16_t w, int16_t h, uint8_t first)
{
    const int16_t id = NewSprite(w, h, 1);
    uint8_t* bits = GetSpriteBits(id);
    const int16_t row = GetSpriteRowBytes(id);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bits[y * row + x] = uint8_t(first + x + y);
    ReleaseSpriteBits(id);
    return id;
}

// Fails the n-th file step of the kind asked for.
class FailingIo : public CResFileIo
{
public:
    enum Kind { kWrite, kSync, kRename } kind = kWrite;
    // At -1 nothing fails, because `calls` counts up from 0.
    int failAt = -1;
    // Counts the steps of the chosen kind, the failed one included. A test compares it with
    // `failAt` to learn whether the failure was reached at all.
    int calls = 0;

    bool Write(int fd, const void* data, size_t size) override
    {
        return Step(kWrite) && CResFileIo::Write(fd, data, size);
    }
    bool Sync(int fd) override { return Step(kSync) && CResFileIo::Sync(fd); }
    bool Rename(const std::string& from, const std::string& to) override
    {
        return Step(kRename) && CResFileIo::Rename(from, to);
    }

private:
    // Returns true when the real step may run. Steps of other kinds pass uncounted. Exactly one
    // step fails, and those after it go through again, so cleaning up after the failure can still
    // work.
    bool Step(Kind k)
    {
        if (k != kind)
            return true;
        if (calls++ == failAt) {
            // A step that really failed would leave its cause in errno, so the fake sets one too.
            errno = EIO;
            return false;
        }
        return true;
    }
};

// The install path points into the test's own folder, so the file that Open() works on is the one
// whose bytes FileBytes() returns. Nothing is kept open between calls: a test that wants to see
// what reached the disk opens the file again.
class SlotRecordsTest : public kvtest::AppTest
{
protected:
    SlotRecordsTest()
    {
        GetCoreGlobals().installPath = [this] { return dir.str() + "/"; };
        app.CreateScreenObjects();
    }

    std::unique_ptr<CResFile> Open() { return std::make_unique<CResFile>(4000, nullptr, 1, 0, 0); }

    std::vector<uint8_t> FileBytes()
    {
        std::vector<uint8_t> out;
        platform::ReadWholeFile(dir.str() + "/Mod4000.rsc", out);
        return out;
    }

    // Saves the picture into `slot` with a name through the commit.
    SaveOutcome SaveInto(CResFile& file, int slot, const std::string& name, int16_t x)
    {
        // The present slots are loaded first and handed back with one entry changed. A commit
        // writes the whole slot table, so starting from an empty one would lose the other slots.
        LoadedSlots loaded;
        LoadSlots(file, 4000, false, 60, loaded);
        SlotSave save;
        save.table = loaded.table;
        save.names = loaded.names;
        save.names[size_t(slot)] = name;
        save.newSlot = slot;
        // The start colour depends on x, so that different saves have different pictures: x 10
        // gives 43 and x 20 gives 46.
        save.newPicture = Picture(8, 6, uint8_t(40 + x % 7));
        const auto image = TableImage(x);
        // The save holds only a pointer into `image`, which has to stay alive until the commit has
        // returned.
        save.tableData = image.data();
        save.tableSize = image.size();
        // The loaded thumbnails are gone before the commit runs, so it has to manage with the
        // record ids for the old slots. Only the new picture must still exist, and it is disposed
        // after the commit.
        DisposeSlotSprites(loaded);
        const SaveOutcome out = CommitSlotSave(file, save);
        DisposeSprite(save.newPicture);
        return out;
    }
};

TEST_F(SlotRecordsTest, SavesReadBackWithNamesPicturesAndTables)
{
    auto file = Open();
    ASSERT_TRUE(file->IsFileOpen());
    // Slot 4 is saved before slot 0 on purpose. Ids follow the order of saving and not the slot
    // number, so slot 4 gets 4000 and slot 0 gets 4001. The empty name has to come back as
    // "untitled".
    const SaveOutcome first = SaveInto(*file, 4, "", 10);
    ASSERT_EQ(first.status, kRscOk);
    EXPECT_EQ(first.newId, 4000);
    // The name has 12 bytes, two of which, 0xFE and 0x01, cannot be shown. They are dropped and
    // the other ten remain as "Prsm table".
    const SaveOutcome second = SaveInto(*file, 0, std::string("Pr\xFEsm\x01 table", 12), 20);
    ASSERT_EQ(second.status, kRscOk);
    EXPECT_EQ(second.newId, 4001);

    file = Open();
    LoadedSlots loaded;
    LoadSlots(*file, 4000, false, 60, loaded);
    EXPECT_EQ(loaded.table[4].recordId, 4000);
    EXPECT_EQ(loaded.table[0].recordId, 4001);
    EXPECT_EQ(loaded.names[4], "untitled");
    EXPECT_EQ(loaded.names[0], "Prsm table");
    EXPECT_TRUE(loaded.usable[0] && loaded.usable[4]);
    // The thumbnail's colours come back as they were saved.
    int16_t w = 0, h = 0;
    GetSpriteSize(loaded.table[0].sprite, &w, &h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 6);
    const uint8_t* bits = GetSpriteBits(loaded.table[0].sprite);
    EXPECT_EQ(bits[0], 40 + 20 % 7);
    // Row 5, column 7 is the last pixel of the 8 by 6 picture: 46 + 7 + 5 = 58. Checking both
    // corners proves the row order and the size as well as the colours.
    EXPECT_EQ(bits[GetSpriteRowBytes(loaded.table[0].sprite) * 5 + 7], 40 + 20 % 7 + 12);
    ReleaseSpriteBits(loaded.table[0].sprite);
    std::vector<uint8_t> data;
    ASSERT_TRUE(ReadSlotTableData(*file, 4000, data));
    EXPECT_EQ(data, TableImage(10));
    DisposeSlotSprites(loaded);
}

// One commit takes all three changes. Ids are 4000, 4001 and 4002 for "a", "b" and "c". A record
// keeps its id when its slot changes, so after the move slot 7 must hold 4002.
TEST_F(SlotRecordsTest, MovesThrowsAwayAndRenamesInOneSave)
{
    auto file = Open();
    ASSERT_EQ(SaveInto(*file, 0, "a", 1).status, kRscOk);
    ASSERT_EQ(SaveInto(*file, 1, "b", 2).status, kRscOk);
    ASSERT_EQ(SaveInto(*file, 2, "c", 3).status, kRscOk);

    LoadedSlots loaded;
    LoadSlots(*file, 4000, false, 60, loaded);
    SlotSave save;
    save.table = loaded.table;
    save.names = loaded.names;
    // "a" is thrown away, "c" moves to slot 7 and is renamed.
    save.thrown = {loaded.table[0].recordId};
    save.table[0] = {};
    save.names[0].clear();
    // Table and names are parallel arrays, so moving a slot means setting both at the new index.
    // The records themselves stay where they are under their id.
    save.table[7] = save.table[2];
    save.names[7] = "see";
    save.table[2] = {};
    DisposeSlotSprites(loaded);
    ASSERT_EQ(CommitSlotSave(*file, save).status, kRscOk);

    file = Open();
    LoadSlots(*file, 4000, false, 60, loaded);
    EXPECT_EQ(loaded.table[0].recordId, 0);
    EXPECT_EQ(loaded.table[1].recordId, 4001);
    EXPECT_EQ(loaded.table[7].recordId, 4002);
    EXPECT_EQ(loaded.names[7], "see");
    // A thrown slot owns three records under one id: picture, table data and name. All of them
    // must go, or the id would not be free again.
    EXPECT_FALSE(file->HasResource(kRscTypeSprite, 4000));
    EXPECT_FALSE(file->HasResource(kRscTypeData, 4000));
    EXPECT_FALSE(file->HasResource(kRscTypeText, 4000));
    DisposeSlotSprites(loaded);
    // The freed id is the next one taken.
    EXPECT_EQ(SaveInto(*file, 3, "d", 4).newId, 4000);
}

// With three slots only the ids 4000 to 4002 can be given out. Pictures occupy all of them
// although no slot uses them, so the new picture finds no place. The commit must then give up
// without having touched the file.
TEST_F(SlotRecordsTest, NoFreeIdIsReportedAndNothingIsWritten)
{
    auto file = Open();
    // A picture record is width and height as 16-bit little-endian numbers, then the pixels: here
    // 2 by 1 with two pixels of colour 5.
    const std::vector<uint8_t> pixels = {2, 0, 1, 0, 5, 5};
    for (int k = 0; k < 3; ++k)
        ASSERT_EQ(file->AddResourceData(pixels.data(), 6, kRscTypeSprite, int16_t(4000 + k)), 0);
    const auto before = FileBytes();
    LoadedSlots loaded;
    LoadSlots(*file, 4000, false, 3, loaded);
    SlotSave save;
    save.slots = 3;
    save.newSlot = 0;
    save.newPicture = Picture(4, 4, 1);
    const auto image = TableImage(5);
    save.tableData = image.data();
    save.tableSize = image.size();
    const SaveOutcome out = CommitSlotSave(*file, save);
    EXPECT_EQ(out.status, kSlotNoFreeId);
    EXPECT_EQ(out.failed, SaveStep::Picture);
    EXPECT_EQ(FileBytes(), before);
    DisposeSprite(save.newPicture);
}

// Tries every point at which a save can break. For each kind of step the first one fails, then the
// second and so on, until a save needs fewer steps than that and goes through. After each failure
// the file must be byte for byte the old one.
TEST_F(SlotRecordsTest, AFailedStepLeavesThePreviousSaveReadable)
{
    {
        auto file = Open();
        ASSERT_EQ(SaveInto(*file, 0, "kept", 1).status, kRscOk);
    }
    const auto before = FileBytes();
    for (FailingIo::Kind kind : {FailingIo::kWrite, FailingIo::kSync, FailingIo::kRename}) {
        int at = 0;
        for (;; ++at) {
            FailingIo io;
            io.kind = kind;
            io.failAt = at;
            SaveOutcome out;
            {
                // The failing steps are in force only inside this block. The file is closed and
                // the normal steps are back before the result is checked.
                ScopedResFileIo use(io);
                auto file = Open();
                out = SaveInto(*file, 1, "new", 2);
            }
            // With `failAt` at 5 and a save of five steps, the calls are numbered 0 to 4 and none
            // fails. Had the failure been reached, `calls` would be at least `at + 1`.
            if (io.calls <= at) {
                // Every step of this kind passed: the save went through.
                ASSERT_EQ(out.status, kRscOk);
                // The next kind has to start from the same file, so the save that went through is
                // undone.
                ASSERT_TRUE(platform::WriteFileAtomic(dir.str() + "/Mod4000.rsc", before));
                break;
            }
            SCOPED_TRACE(testing::Message() << "kind " << kind << " step " << at);
            EXPECT_NE(out.status, kRscOk);
            EXPECT_EQ(FileBytes(), before);
            EXPECT_FALSE(platform::FileExists(dir.str() + "/.Mod4000.rsc.saving"));
            auto file = Open();
            LoadedSlots loaded;
            LoadSlots(*file, 4000, false, 60, loaded);
            EXPECT_EQ(loaded.names[0], "kept");
            EXPECT_EQ(loaded.table[1].recordId, 0);
            DisposeSlotSprites(loaded);
        }
        // `at` ends as the number of steps a whole save takes. Were the fake never asked, the loop
        // would end at 0 with nothing tested, so at least four steps of each kind are demanded.
        EXPECT_GT(at, 3) << "kind " << kind;
    }
}

// The picture and the table of a slot are judged apart. Slots 1, 2, 3 and 5 have no good picture
// and get a placeholder but can still be opened. Slot 4 shows its picture but cannot be opened.
// None of the six loses its id.
TEST_F(SlotRecordsTest, ALostPictureKeepsItsSlotAndABadTableIsNotOpened)
{
    auto file = Open();
    SlotTable table{};
    for (int n = 0; n < 6; ++n)
        table[size_t(n)].recordId = uint16_t(4000 + n);
    const auto packed = PackSlotTable(table);
    ASSERT_EQ(file->AddResourceData(packed.data(), int32_t(packed.size()), kRscTypeSlot, 4000), 0);
    // The pixel count is given apart from the width and height, so that a record can contradict
    // its own header. An ASSERT in here leaves only the lambda, not the test.
    auto sprite = [&](int16_t id, int16_t w, int16_t h, size_t pixels) {
        std::vector<uint8_t> b(4 + pixels, 9);
        platform::StoreU16LE(b.data(), uint16_t(w));
        platform::StoreU16LE(b.data() + 2, uint16_t(h));
        ASSERT_EQ(file->AddResourceData(b.data(), int32_t(b.size()), kRscTypeSprite, id), 0);
    };
    sprite(4000, 4, 2, 8);     // good
    sprite(4001, 4, 2, 7);     // short
    sprite(4002, -4, 2, 8);    // negative width
    sprite(4003, 700, 1, 700); // too wide
    sprite(4004, 4, 2, 8);     // good picture, bad table
    // 4005: no picture at all.
    const auto image = TableImage(3);
    // 4004 is left out because it gets the bad table below. 4005 has a table although it has no
    // picture.
    for (int16_t id : {4000, 4001, 4002, 4003, 4005})
        ASSERT_EQ(file->AddResourceData(image.data(), int32_t(image.size()), kRscTypeData, id), 0);
    const std::string bad = "LITLxx";
    ASSERT_EQ(file->AddResourceData(bad.data(), int32_t(bad.size()), kRscTypeData, 4004), 0);

    LoadedSlots loaded;
    LoadSlots(*file, 4000, false, 60, loaded, CPoint16(12, 10));
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(loaded.table[size_t(n)].recordId, 4000 + n);
        EXPECT_GT(loaded.table[size_t(n)].sprite, 0);
        EXPECT_EQ(loaded.usable[size_t(n)], n != 4);
        EXPECT_EQ(loaded.placeholder[size_t(n)], n >= 1 && n != 4);
    }
    // The placeholder has the slots' picture size.
    int16_t w = 0, h = 0;
    GetSpriteSize(loaded.table[5].sprite, &w, &h);
    EXPECT_EQ(w, 12);
    EXPECT_EQ(h, 10);
    DisposeSlotSprites(loaded);
}

// A save made while another slot's picture is broken must not drop that slot. Its placeholder must
// not be written into the file as if it were the picture either, so after the save the slot still
// reads as one with a placeholder.
TEST_F(SlotRecordsTest, ASlotWithABrokenPictureSurvivesTheNextSave)
{
    {
        auto file = Open();
        ASSERT_EQ(SaveInto(*file, 0, "broken", 11).status, kRscOk);
        // The picture goes bad; its name and table stay.
        const std::vector<uint8_t> cut = {8, 0};
        // The old record is removed before one with the same id is added. The new one is two bytes
        // long and ends before the height.
        ASSERT_EQ(file->RemoveRange(kRscTypeSprite, 4000, 4000), 0);
        ASSERT_EQ(file->AddResourceData(cut.data(), 2, kRscTypeSprite, 4000), 0);
    }
    auto file = Open();
    ASSERT_EQ(SaveInto(*file, 1, "other", 22).status, kRscOk);

    file = Open();
    LoadedSlots loaded;
    LoadSlots(*file, 4000, false, 60, loaded);
    EXPECT_EQ(loaded.table[0].recordId, 4000);
    EXPECT_TRUE(loaded.placeholder[0]);
    EXPECT_EQ(loaded.names[0], "broken");
    EXPECT_TRUE(loaded.usable[0]);
    EXPECT_EQ(loaded.table[1].recordId, 4001);
    DisposeSlotSprites(loaded);
    std::vector<uint8_t> data;
    ASSERT_TRUE(ReadSlotTableData(*file, 4000, data));
    EXPECT_EQ(data, TableImage(11));
}

// Runs twice so that the second damaged file finds the first kept name taken and gets "-2". The
// second pass damages the file into which the first one saved "again".
TEST_F(SlotRecordsTest, ADamagedFileIsToldKeptAsItWasAndAFreshOneTakesTheWork)
{
    {
        auto file = Open();
        ASSERT_EQ(SaveInto(*file, 0, "kept", 1).status, kRscOk);
    }
    for (const char* keptAs : {"Mod4000.rsc.damaged", "Mod4000.rsc.damaged-2"}) {
        SCOPED_TRACE(keptAs);
        box.Clear();
        // Cut short, as a full disk or a pulled stick leaves it.
        std::vector<uint8_t> damaged = FileBytes();
        // At least 11 bytes are left after the cut, so the file is damaged but not empty.
        ASSERT_GT(damaged.size(), 40u);
        damaged.resize(damaged.size() - 30);
        ASSERT_TRUE(platform::WriteFileAtomic(dir.str() + "/Mod4000.rsc", damaged));

        auto file = OpenSavedWork(4000);
        ASSERT_TRUE(file->IsFileOpen());
        ASSERT_EQ(box.Log().size(), 1u);
        EXPECT_NE(box.Log()[0].text.find("could not be read"), std::string::npos);
        EXPECT_NE(box.Log()[0].text.find(keptAs), std::string::npos);
        std::vector<uint8_t> kept;
        ASSERT_TRUE(platform::ReadWholeFile(dir.str() + "/" + keptAs, kept));
        EXPECT_EQ(kept, damaged);
        // The child saves again at once, into the fresh file.
        const SaveOutcome out = SaveInto(*file, 2, "again", 5);
        EXPECT_EQ(out.status, kRscOk);
        // The fresh file holds no records, so ids start at 4000 again.
        EXPECT_EQ(out.newId, 4000);
    }
    // A good file opens without a word.
    box.Clear();
    auto file = OpenSavedWork(4000);
    EXPECT_TRUE(box.Log().empty());
    LoadedSlots loaded;
    LoadSlots(*file, 4000, false, 60, loaded);
    EXPECT_EQ(loaded.names[2], "again");
    DisposeSlotSprites(loaded);
}

TEST_F(SlotRecordsTest, AFailedSaveSaysWhatHappened)
{
    // Fails every step of one kind with one cause.
    class CauseIo : public CResFileIo
    {
    public:
        FailingIo::Kind kind;
        int cause;
        int passes; // steps of the kind that go through first
        CauseIo(FailingIo::Kind k, int c, int p = 0) : kind(k), cause(c), passes(p) {}
        bool Write(int fd, const void* data, size_t size) override
        {
            return Fail(FailingIo::kWrite) && CResFileIo::Write(fd, data, size);
        }
        bool Rename(const std::string& from, const std::string& to) override
        {
            return Fail(FailingIo::kRename) && CResFileIo::Rename(from, to);
        }

    private:
        // Returns true when the step may go on, in spite of its name. `passes` goes down only for
        // steps of the chosen kind, because the first test cuts the condition short. With passes 1
        // the first such step goes through and every later one fails.
        bool Fail(FailingIo::Kind k)
        {
            if (k != kind || passes-- > 0)
                return true;
            errno = cause;
            return false;
        }
    };
    {
        auto file = Open();
        ASSERT_EQ(SaveInto(*file, 0, "kept", 1).status, kRscOk);
    }
    // Pairs the errno of a failed step with the status the save has to report. These saves only
    // throw a slot away, and the first failure already comes while the old file is being copied.
    const struct
    {
        FailingIo::Kind kind;
        int cause;
        int16_t status;
        SaveStep step;
    } cases[] = {
        {FailingIo::kWrite, ENOSPC, kRscDiskFull, SaveStep::Copy},
        {FailingIo::kWrite, EDQUOT, kRscDiskFull, SaveStep::Copy},
        // A file-size limit reached, which is no different for the user.
        {FailingIo::kWrite, EFBIG, kRscDiskFull, SaveStep::Copy},
        {FailingIo::kRename, EACCES, kRscAccessDenied, SaveStep::Copy},
        {FailingIo::kRename, ENAMETOOLONG, kRscPathNotFound, SaveStep::Copy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cause " << c.cause);
        CauseIo io(c.kind, c.cause);
        SaveOutcome out;
        {
            ScopedResFileIo use(io);
            auto file = Open();
            LoadedSlots loaded;
            LoadSlots(*file, 4000, false, 60, loaded);
            SlotSave save;
            save.table = loaded.table;
            save.names = loaded.names;
            save.thrown = {loaded.table[0].recordId};
            save.table[0] = {};
            DisposeSlotSprites(loaded);
            out = CommitSlotSave(*file, save);
        }
        EXPECT_EQ(out.status, c.status);
        EXPECT_EQ(out.failed, c.step);
    }
    // The copy goes through; writing the new picture meets the full disk.
    CauseIo io(FailingIo::kWrite, ENOSPC, 1);
    ScopedResFileIo use(io);
    auto file = Open();
    const SaveOutcome out = SaveInto(*file, 1, "new", 2);
    EXPECT_EQ(out.status, kRscDiskFull);
    EXPECT_EQ(out.failed, SaveStep::Picture);
}

TEST_F(SlotRecordsTest, AStartOrASaveRemovesOnlyWhatAnInterruptedSaveOfThatFileLeft)
{
    {
        auto file = Open();
        ASSERT_EQ(SaveInto(*file, 0, "kept", 1).status, kRscOk);
    }
    const std::string d = dir.str() + "/";
    // `stale` marks what must be gone after a start or a save. A temporary name is a dot, the
    // file's name, a dash and six letters or digits; the fixed ".saving" name and temporaries of
    // that one count too. The other names each miss in one respect and must stay.
    const struct
    {
        const char* name;
        bool stale;
    } files[] = {
        {".Mod4000.rsc.saving", true},
        {".Mod4000.rsc-Ab3xZ9", true},
        {"..Mod4000.rsc.saving-q1W2e3", true},
        {".Mod4000.rsc-Ab3x", false},    // not a temporary name
        {".Mod4000.rsc-Ab3x.9z", false}, // not a temporary name
        {".Mod5000.rsc-Ab3xZ9", false},  // another module's
        {".kvsave-Ab3xZ9", false},       // nobody can tell whose
        {"Mod4000.rsc.damaged", false},  // kept on purpose
        {"Mod4000.rsc.saving-Ab3xZ9", false},
    };
    // The folder and the link have names that fit the pattern, so only their being no regular
    // files can save them.
    auto plant = [&] {
        for (const auto& f : files)
            ASSERT_TRUE(platform::WriteFileAtomic(d + f.name, std::vector<uint8_t>{1, 2, 3}));
        // Only regular files go: not a folder, nor what a link points at.
        std::filesystem::create_directory(d + ".Mod4000.rsc-Dir123");
        ASSERT_TRUE(platform::WriteFileAtomic(d + "elsewhere", std::vector<uint8_t>{4}));
        std::filesystem::create_symlink(d + "elsewhere", d + ".Mod4000.rsc-Lnk123");
    };
    auto check = [&] {
        for (const auto& f : files)
            EXPECT_EQ(std::filesystem::exists(d + f.name), !f.stale) << f.name;
        EXPECT_TRUE(std::filesystem::is_directory(d + ".Mod4000.rsc-Dir123"));
        EXPECT_TRUE(std::filesystem::is_symlink(d + ".Mod4000.rsc-Lnk123"));
        EXPECT_TRUE(platform::FileExists(d + "elsewhere"));
    };
    plant();
    {
        auto file = OpenSavedWork(4000);
        EXPECT_TRUE(file->IsFileOpen());
    }
    check();
    // Creating a link that already exists throws, so the planted things are cleared before they
    // are planted again. Removing the link leaves its target alone.
    for (const auto& f : files)
        std::filesystem::remove(d + f.name);
    std::filesystem::remove(d + ".Mod4000.rsc-Dir123");
    std::filesystem::remove(d + ".Mod4000.rsc-Lnk123");
    plant();
    // The save keeps the file's permissions too.
    ASSERT_EQ(::chmod((d + "Mod4000.rsc").c_str(), 0600), 0);
    auto file = Open();
    ASSERT_EQ(SaveInto(*file, 1, "new", 2).status, kRscOk);
    check();
    struct stat st;
    ASSERT_EQ(::stat((d + "Mod4000.rsc").c_str(), &st), 0);
    // The mask drops the file type and leaves only the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // The save itself leaves nothing behind.
    int leftovers = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.str())) {
        const std::string n = e.path().filename().string();
        // Planted names were judged by `check` already. Any other name with "Mod4000.rsc" in it
        // can only come from the save.
        const bool planted = std::any_of(std::begin(files), std::end(files),
                                         [&](const auto& f) { return n == f.name; });
        leftovers += !planted && n.find("Mod4000.rsc") != std::string::npos && n != "Mod4000.rsc" &&
                     n != ".Mod4000.rsc-Dir123" && n != ".Mod4000.rsc-Lnk123";
    }
    EXPECT_EQ(leftovers, 0);
}

TEST_F(SlotRecordsTest, SlotTablesAreBoundedAndReadInEitherOrder)
{
    auto file = Open();
    // A slot entry is four bytes with the record id in the last two, so this makes 350 entries,
    // more than are ever read. Entries 0 to 6 hold 4000 to 4006, big-endian this time, which the
    // `true` in the calls below asks for.
    std::vector<uint8_t> big(1400, 0);
    for (int n = 0; n < 350; ++n)
        platform::StoreU16BE(big.data() + n * 4 + 2, uint16_t(n < 7 ? 4000 + n : 0));
    // An id past the 250 entries that are read. The count of filled slots must stay 7 and not
    // become 8.
    platform::StoreU16BE(big.data() + 300 * 4 + 2, 4999);
    ASSERT_EQ(file->AddResourceData(big.data(), int32_t(big.size()), kRscTypeSlot, 4000), 0);
    SlotTable table;
    EXPECT_EQ(ReadSlotTable(*file, 4000, true, 300, table), 250);
    EXPECT_EQ(table[6].recordId, 4006);
    EXPECT_EQ(ReadSlotTable(*file, 4000, true, 4, table), 4);
    EXPECT_EQ(table[3].recordId, 4003);
    // The read before this one put 4004 here, so a shorter read must also clear the entries past
    // its end.
    EXPECT_EQ(table[4].recordId, 0);
    EXPECT_EQ(CountFilledSlots(*file, 4000, true), 7);
    EXPECT_EQ(ReadSlotTable(*file, 4001, true, 60, table), 0);

    EXPECT_EQ(CleanSlotName("   ", 3), "untitled");
    // Names are cut to 31 characters.
    EXPECT_EQ(CleanSlotName(std::string(40, 'x').c_str(), 40), std::string(31, 'x'));
    EXPECT_EQ(CleanSlotName("caf\xE9", 4), "caf\xE9");
}

} // namespace
