// The open dialogs over saved-work slots, driven through their own clicks and
// keys: selection, double click, keys, scrolling, the sample file and the
// failures that close them.

#include "slot_fixture.h"

#include "engine/runtime/CResFile.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScanApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/CString2.h"
#include "labs/rovar/slots/OpenScroll.h"
#include "labs/rovar/slots/SlotRecords.h"
#include "labs/rovar/table/LayoutRecords.h"
#include "platform/files.h"
#include "tools/reswriter/RscWriter.h"

#include <gtest/gtest.h>

namespace {

using namespace slottest;

// Calls OnSpriteClick directly with the slots' animations. The first click on a slot selects it,
// and a second on the same slot without a pause opens its table, fills `table` and sets `result`
// to 1.
TEST_F(SlotDialogTest, DoubleClickOpensTheSlotsTable)
{
    SaveSlots({{0, "first"}, {4, "second"}});
    auto dialog = Open();
    ASSERT_TRUE(dialog->IsAlive());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(dialog->GetSlotName(4), "second");
    // 852 is the picture of an empty slot; slot 1 was not saved, slot 4 was.
    EXPECT_EQ(GetAnimSprite(dialog->GetSlotAnim(1)), 852);
    EXPECT_NE(GetAnimSprite(dialog->GetSlotAnim(4)), 852);
    // An empty slot is not the dialog's to take.
    EXPECT_FALSE(dialog->OnSpriteClick(dialog->GetSlotAnim(1), 852));
    // The OK button shows 858 while nothing is selected and 856 once a slot is.
    EXPECT_EQ(GetAnimSprite(dialog->GetOkAnim()), 858);

    EXPECT_TRUE(dialog->OnSpriteClick(dialog->GetSlotAnim(0), 0));
    Delay(0);
    EXPECT_EQ(GetAnimSprite(dialog->GetOkAnim()), 856);
    // A click on another slot restarts the count.
    EXPECT_TRUE(dialog->OnSpriteClick(dialog->GetSlotAnim(4), 0));
    // Two clicks have arrived in quick succession, but on slots 0 and 4. Counting clicks without
    // regard to the slot would open slot 4 here.
    EXPECT_FALSE(dialog->IsDone());

    EXPECT_TRUE(dialog->OnSpriteClick(dialog->GetSlotAnim(4), 0));
    EXPECT_TRUE(dialog->IsDone());
    EXPECT_EQ(result, 1);
    // The fixture's images are numbered ten times the slot: 40 for slot 4 here, 10 for slot 1 in
    // the key test.
    EXPECT_EQ(table, TableImage(40));
}

// The frame of a selected slot and the scanner's highlight are centred on
// the slot and larger than it: the name below ends up clear of both.
TEST_F(SlotDialogTest, TheNameStandsClearOfTheRingsAroundItsSlot)
{
    SaveSlots({{0, "first"}, {4, "second"}});
    auto dialog = Open();
    for (int n : {0, 4}) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(dialog->OnSpriteClick(dialog->GetSlotAnim(n), 0));
        Delay(0);
        int16_t x = 0, y = 0, w = 0, h = 0;
        GetAnimLocation(dialog->GetSlotAnim(n), &x, &y);
        GetSpriteSize(GetAnimSprite(dialog->GetSlotAnim(n)), &w, &h);
        int16_t fy = 0, fw = 0, fh = 0, fx = 0;
        GetAnimLocation(dialog->GetFrameAnim(), &fx, &fy);
        GetSpriteSize(GetAnimSprite(dialog->GetFrameAnim()), &fw, &fh);
        ASSERT_GT(fh, h) << "the frame is larger than the slot";
        const int nameTop = dialog->GetNamePosition(n).y;
        // fy + fh is already the first row below the frame, so a strict comparison leaves at least
        // one free row.
        EXPECT_GT(nameTop, fy + fh) << "a row between the frame and the name";
        const CRect16 slot(x, y, int16_t(x + w), int16_t(y + h));
        EXPECT_GT(nameTop, RingEnd(slot, 865)) << "and the scanner's highlight";
        // The same pause that keeps a second click from counting as a double click in
        // SlowSecondClickOnlySelects.
        ticking.Advance(2000);
    }
}

TEST_F(SlotDialogTest, SlowSecondClickOnlySelects)
{
    SaveSlots({{2, "x"}});
    auto dialog = Open();
    EXPECT_TRUE(dialog->OnSpriteClick(dialog->GetSlotAnim(2), 0));
    // Without this pause the next click would open the table. After it the click counts as a first
    // one, and the slot stays selected.
    ticking.Advance(2000);
    EXPECT_TRUE(dialog->OnSpriteClick(dialog->GetSlotAnim(2), 0));
    EXPECT_FALSE(dialog->IsDone());
    EXPECT_EQ(dialog->GetSelectedSlot(), 2);
}

TEST_F(SlotDialogTest, KeysOpenAndCancel)
{
    SaveSlots({{1, "keys"}});
    {
        auto dialog = Open();
        // 13 acts on the selected slot, so before any selection it must neither close the dialog
        // nor touch the table.
        dialog->HandleKey(13); // nothing selected yet
        EXPECT_FALSE(dialog->IsDone());
        dialog->HandleKey(46); // Delete without Alt
        EXPECT_FALSE(dialog->IsDone());
        // One click just selects; it is the key that opens the table here.
        dialog->OnSpriteClick(dialog->GetSlotAnim(1), 0);
        dialog->HandleKey(13);
        EXPECT_TRUE(dialog->IsDone());
        EXPECT_EQ(result, 1);
        EXPECT_EQ(table, TableImage(10));
    }
    // The first dialog filled `table` and set `result` to 1. Clearing the table lets the last
    // check show that cancelling with 27 delivers nothing.
    table.clear();
    auto dialog = Open();
    dialog->HandleKey(27);
    EXPECT_TRUE(dialog->IsDone());
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(table.empty());
}

TEST_F(SlotDialogTest, ArrowsScrollByRowsAndStopAtTheEnds)
{
    auto dialog = Open(20);
    // Scrolling needs more rows than fit, so the rest of the test depends on this.
    ASSERT_LT(dialog->GetVisibleRows(), 20);
    // The arrows' pictures tell whether they can move: up is 868 at the top and 866 once a row
    // lies above, down is 869 while rows lie below and 871 when all fit.
    EXPECT_EQ(GetAnimSprite(dialog->GetUpAnim()), 868);
    EXPECT_EQ(GetAnimSprite(dialog->GetDownAnim()), 869);
    const int16_t y = GetAnimV(dialog->GetSlotAnim(0));
    EXPECT_TRUE(dialog->OnSpriteClick(dialog->GetDownAnim(), 0));
    EXPECT_EQ(dialog->GetFirstVisibleRow(), 1);
    // One row is 24 + 25 = 49 pixels, and scrolling down moves the slots up by that much.
    EXPECT_EQ(GetAnimV(dialog->GetSlotAnim(0)), y - (24 + 25));
    EXPECT_EQ(GetAnimSprite(dialog->GetUpAnim()), 866);
    EXPECT_TRUE(dialog->OnSpriteClick(dialog->GetUpAnim(), 0));
    EXPECT_EQ(dialog->GetFirstVisibleRow(), 0);
    EXPECT_EQ(GetAnimV(dialog->GetSlotAnim(0)), y);
    EXPECT_EQ(GetAnimSprite(dialog->GetUpAnim()), 868);

    // All rows fit: both arrows start disabled. Rows and columns are bounded.
    auto small = std::make_unique<COpenScroll>(2, 9, 850, 4000, kColours, &table, nullptr, &result,
                                               831, 12, nullptr);
    EXPECT_EQ(GetAnimSprite(small->GetDownAnim()), 871);
    small.reset();
    dialog.reset();
    auto big = std::make_unique<COpenScroll>(80, 3, 850, 4000, kColours, &table, nullptr, &result,
                                             831, 12, nullptr);
    // 80 rows were asked for, and the dialog holds the count to 50.
    EXPECT_EQ(big->GetRows(), 50);
}

TEST_F(SlotDialogTest, AMissingOrBadTableIsToldAndNothingOpens)
{
    SaveSlots({{0, "gone"}});
    {
        // Just the table data of slot 0 is removed; its entry in the slot list stays, so the slot
        // can still be selected and the failure appears on opening. The inner scope ends this use
        // of the file before the dialog opens it.
        CResFile file(4000, nullptr, 1, 0, 0);
        ASSERT_EQ(file.RemoveRange(kRscTypeData, 4000, 4000), kRscOk);
    }
    auto dialog = Open();
    dialog->OnSpriteClick(dialog->GetSlotAnim(0), 0);
    dialog->HandleKey(13);
    EXPECT_TRUE(dialog->IsDone());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(dialog->GetStatus(), kRscNotFound);
    // The failure is told once, and the dialog then closes with `result` at 0.
    EXPECT_EQ(box.Log().size(), 1u);
    EXPECT_TRUE(table.empty());
}

TEST_F(SlotDialogTest, AFileThatDoesNotOpenClosesTheDialogAtOnce)
{
    // A folder where the saved-work file should be.
    ASSERT_TRUE(std::filesystem::create_directory(dir / "Mod4000.rsc"));
    auto dialog = Open();
    EXPECT_TRUE(dialog->IsDone());
    EXPECT_FALSE(dialog->IsAlive());
    EXPECT_EQ(result, 0);
    // A dialog that failed to open must still bear a click, even one without an animation.
    EXPECT_FALSE(dialog->OnSpriteClick(nullptr, 0));
}

TEST_F(SlotDialogTest, SampleTablesOpenWithTheirNames)
{
    reswriter::RscFileWriter lab(true);
    // Each entry takes four bytes, with the id in the last two, high byte first. Sample 6 has id
    // 4006 = 0x0FA6, so bytes 26 and 27 hold 0F and A6.
    std::vector<uint8_t> slots(1000, 0);
    for (int k = 0; k < 7; ++k) {
        const int16_t id = int16_t(4000 + k);
        slots[size_t(k) * 4 + 2] = uint8_t(id >> 8);
        slots[size_t(k) * 4 + 3] = uint8_t(id & 0xFF);
        lab.Add(kRscTypeSprite, id,
                reswriter::RscSpriteRecord(32, 24, std::vector<uint8_t>(32 * 24, 20), true));
        const std::string name = "Sample " + std::to_string(k);
        lab.Add(kRscTypeText, id, std::vector<uint8_t>(name.begin(), name.end()));
        lab.Add(kRscTypeData, id, TableImage(int16_t(k)));
    }
    lab.Add(kRscTypeSlot, 4000, slots);
    ASSERT_TRUE(lab.Write(dir.str() + "/lab4000.rsc"));
    // Kept to show at the end that looking at the samples leaves their file unchanged byte for
    // byte.
    const auto before = kvtest::TempDir::read(dir / "lab4000.rsc");

    CString2 name;
    {
        COpenScrollLab dialog(3, 850, 4000, kColours, &table, nullptr, &result, 831, 12, &name);
        // The flag is set for as long as the dialog exists. The inner scope destroys it, so the
        // flag can be seen to fall afterwards.
        EXPECT_TRUE(gLabFilesDialogOpen);
        EXPECT_EQ(dialog.GetRows(), 3);
        EXPECT_EQ(dialog.GetFileAnim(), nullptr);
        EXPECT_NE(GetAnimSprite(dialog.GetSlotAnim(6)), 852);
        // Samples 0 to 6 fill seven slots, which makes slot 7 the first empty one.
        EXPECT_EQ(GetAnimSprite(dialog.GetSlotAnim(7)), 852);
        dialog.OnSpriteClick(dialog.GetSlotAnim(6), 0);
        dialog.OnSpriteClick(dialog.GetSlotAnim(6), 0);
        EXPECT_TRUE(dialog.IsDone());
    }
    EXPECT_FALSE(gLabFilesDialogOpen);
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(name.GetBuffer(), "Sample 6");
    EXPECT_EQ(table, TableImage(6));
    EXPECT_EQ(kvtest::TempDir::read(dir / "lab4000.rsc"), before);

    // No sample file: the dialog closes and creates nothing.
    std::filesystem::remove(dir / "lab4000.rsc");
    // The file is gone, so the dialog has to finish by itself; opening must not create an empty
    // file in its place.
    COpenScrollLab missing(3, 850, 4000, kColours, &table, nullptr, &result, 831, 12, &name);
    EXPECT_TRUE(missing.IsDone());
    EXPECT_FALSE(std::filesystem::exists(dir / "lab4000.rsc"));
}

} // namespace
