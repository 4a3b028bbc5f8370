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

#include <cerrno>
#include <cstring>

namespace {

using slottest::TableImage;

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
    int failAt = -1;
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
    bool Step(Kind k)
    {
        if (k != kind)
            return true;
        if (calls++ == failAt) {
            errno = EIO;
            return false;
        }
        return true;
    }
};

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
        LoadedSlots loaded;
        LoadSlots(file, 4000, false, 60, loaded);
        SlotSave save;
        save.table = loaded.table;
        save.names = loaded.names;
        save.names[size_t(slot)] = name;
        save.newSlot = slot;
        save.newPicture = Picture(8, 6, uint8_t(40 + x % 7));
        const auto image = TableImage(x);
        save.tableData = image.data();
        save.tableSize = image.size();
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
    const SaveOutcome first = SaveInto(*file, 4, "", 10);
    ASSERT_EQ(first.status, kRscOk);
    EXPECT_EQ(first.newId, 4000);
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
    EXPECT_EQ(bits[GetSpriteRowBytes(loaded.table[0].sprite) * 5 + 7], 40 + 20 % 7 + 12);
    ReleaseSpriteBits(loaded.table[0].sprite);
    std::vector<uint8_t> data;
    ASSERT_TRUE(ReadSlotTableData(*file, 4000, data));
    EXPECT_EQ(data, TableImage(10));
    DisposeSlotSprites(loaded);
}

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
    EXPECT_FALSE(file->HasResource(kRscTypeSprite, 4000));
    EXPECT_FALSE(file->HasResource(kRscTypeData, 4000));
    EXPECT_FALSE(file->HasResource(kRscTypeText, 4000));
    DisposeSlotSprites(loaded);
    // The freed id is the next one taken.
    EXPECT_EQ(SaveInto(*file, 3, "d", 4).newId, 4000);
}

TEST_F(SlotRecordsTest, NoFreeIdIsReportedAndNothingIsWritten)
{
    auto file = Open();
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
                ScopedResFileIo use(io);
                auto file = Open();
                out = SaveInto(*file, 1, "new", 2);
            }
            if (io.calls <= at) {
                // Every step of this kind passed: the save went through.
                ASSERT_EQ(out.status, kRscOk);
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
        EXPECT_GT(at, 3) << "kind " << kind;
    }
}

TEST_F(SlotRecordsTest, BadRecordsAreNotShownOrOpened)
{
    auto file = Open();
    SlotTable table{};
    for (int n = 0; n < 6; ++n)
        table[size_t(n)].recordId = uint16_t(4000 + n);
    const auto packed = PackSlotTable(table);
    ASSERT_EQ(file->AddResourceData(packed.data(), int32_t(packed.size()), kRscTypeSlot, 4000), 0);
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
    for (int16_t id : {4000, 4001, 4002, 4003})
        ASSERT_EQ(file->AddResourceData(image.data(), int32_t(image.size()), kRscTypeData, id), 0);
    const std::string bad = "LITLxx";
    ASSERT_EQ(file->AddResourceData(bad.data(), int32_t(bad.size()), kRscTypeData, 4004), 0);

    LoadedSlots loaded;
    LoadSlots(*file, 4000, false, 60, loaded);
    EXPECT_GT(loaded.table[0].sprite, 0);
    EXPECT_TRUE(loaded.usable[0]);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(loaded.table[size_t(n)].recordId, 0) << n;
    EXPECT_GT(loaded.table[4].sprite, 0);
    EXPECT_FALSE(loaded.usable[4]);
    EXPECT_EQ(loaded.table[5].recordId, 0);
    DisposeSlotSprites(loaded);
}

TEST_F(SlotRecordsTest, SlotTablesAreBoundedAndReadInEitherOrder)
{
    auto file = Open();
    std::vector<uint8_t> big(1400, 0);
    for (int n = 0; n < 350; ++n)
        platform::StoreU16BE(big.data() + n * 4 + 2, uint16_t(n < 7 ? 4000 + n : 0));
    platform::StoreU16BE(big.data() + 300 * 4 + 2, 4999);
    ASSERT_EQ(file->AddResourceData(big.data(), int32_t(big.size()), kRscTypeSlot, 4000), 0);
    SlotTable table;
    EXPECT_EQ(ReadSlotTable(*file, 4000, true, 300, table), 250);
    EXPECT_EQ(table[6].recordId, 4006);
    EXPECT_EQ(ReadSlotTable(*file, 4000, true, 4, table), 4);
    EXPECT_EQ(table[3].recordId, 4003);
    EXPECT_EQ(table[4].recordId, 0);
    EXPECT_EQ(CountFilledSlots(*file, 4000, true), 7);
    EXPECT_EQ(ReadSlotTable(*file, 4001, true, 60, table), 0);

    EXPECT_EQ(CleanSlotName("   ", 3), "untitled");
    EXPECT_EQ(CleanSlotName(std::string(40, 'x').c_str(), 40), std::string(31, 'x'));
    EXPECT_EQ(CleanSlotName("caf\xE9", 4), "caf\xE9");
}

} // namespace
