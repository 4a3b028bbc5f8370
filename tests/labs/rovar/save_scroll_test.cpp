// The save dialog driven through its own clicks, drags, keys and scan
// points, saving into a temporary saved-work file that the open dialog then
// reads back.

#include "slot_fixture.h"

#include "engine/media/CCorPalette.h"
#include "engine/runtime/ScanApi.h"
#include "framework/CEditField.h"
#include "framework/CTextBox.h"
#include "framework/ModalPanels.h"
#include "labs/rovar/slots/SaveScroll.h"
#include "platform/events.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

using namespace slottest;
using Button = platform::NullEventQueue::Button;

// Fills a 32 by 24 sprite with diagonal stripes running through 50 colours from `first`. The last
// pixel has x + y = 54, which wraps to first + 4, so Picture(30) uses colours 30 to 79. Rows are
// stepped by the sprite's row bytes, which need not equal its width.
int16_t Picture(uint8_t first)
{
    const int16_t id = NewSprite(32, 24, 1);
    uint8_t* bits = GetSpriteBits(id);
    const int16_t row = GetSpriteRowBytes(id);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
            bits[y * row + x] = uint8_t(first + (x + y) % 50);
    ReleaseSpriteBits(id);
    return id;
}

// Copies the visible width of each row and drops any padding after it, so two sprites with the
// same picture compare equal even if their row bytes differ.
std::vector<uint8_t> Pixels(int16_t sprite)
{
    std::vector<uint8_t> out;
    int16_t w = 0, h = 0;
    GetSpriteSize(sprite, &w, &h);
    const uint8_t* bits = GetSpriteBits(sprite);
    const int16_t row = GetSpriteRowBytes(sprite);
    for (int y = 0; y < h; ++y)
        out.insert(out.end(), bits + y * row, bits + y * row + w);
    ReleaseSpriteBits(sprite);
    return out;
}

CPoint16 Middle(const CRect16& r)
{
    return CPoint16(int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2));
}

// The dialog takes a plain function pointer, so what the callback received and what it answers
// have to live outside the fixture. Both values carry over from one test to the next, so a test
// that depends on the answer sets it first.
std::vector<uint8_t> g_handedOver;
int16_t g_fileAnswer = 0;
int16_t TakeTable(const uint8_t* data, size_t size)
{
    // A copy, so the later comparison does not depend on how long the dialog's buffer lives.
    g_handedOver.assign(data, data + size);
    return g_fileAnswer;
}

class SaveDialogTest : public SlotDialogTest
{
protected:
    // The scanner is dropped here rather than at the end of the scan test, so it goes even when an
    // ASSERT leaves that test early.
    ~SaveDialogTest() override { app.DropScanner(); }

    // The dialog is given pointers to the fixture's `savedImage` and `result`, so a test reads the
    // outcome from `result` after the dialog has closed or been destroyed.
    std::unique_ptr<CSaveScroll> SaveDialog(int16_t picture)
    {
        return std::make_unique<CSaveScroll>(20, 3, 850, 4000, picture, true, 25, kColours,
                                             savedImage.data(), savedImage.size(), &result,
                                             &TakeTable, 831, 12);
    }

    // A press at `from`, the pointer moved to `to` and let go there.
    bool Drag(CSaveScroll& d, CCorAnim* anim, CPoint16 from, CPoint16 to)
    {
        // The press is given as the last click position and the pointer is moved before the call,
        // because the drag runs to its end inside OnSpriteClick. No button press is queued, so the
        // button already counts as let go at `to`. The Delay(0) afterwards gives the engine a pass
        // before the caller looks at the sprites.
        app.SetLastClickPos(from.x, from.y);
        queue.InjectMouseMove(to.x, to.y);
        const bool taken = d.OnSpriteClick(anim, 0);
        Delay(0);
        return taken;
    }
    bool DragSlot(CSaveScroll& d, int from, CPoint16 to)
    {
        return Drag(d, d.GetSlotPictureAnim(from), Middle(d.GetSlotRect(from)), to);
    }
    CPoint16 HomeMiddle(CSaveScroll& d)
    {
        // Home is the top left corner of the new picture; 16 and 12 are half of the 32 by 24 size
        // that Picture makes.
        return CPoint16(int16_t(d.GetHome().x + 16), int16_t(d.GetHome().y + 12));
    }
    bool Press(CSaveScroll& d, CCorAnim* button)
    {
        int16_t x = 0, y = 0;
        GetAnimLocation(button, &x, &y);
        // The point lies 5 pixels inside the button's corner. The move and the release are queued
        // before the click is delivered, so the button finds the pointer over it and the mouse let
        // go.
        app.SetLastClickPos(int16_t(x + 5), int16_t(y + 5));
        queue.InjectMouseMove(x + 5, y + 5);
        queue.InjectMouseUp(Button::Left, x + 5, y + 5);
        return d.OnSpriteClick(button, 0);
    }
    void Type(CSaveScroll& d, const char* keys)
    {
        // The characters go in as key codes, and letter keys have the codes of the capitals. "SUN"
        // therefore presses three unshifted keys and the name reads "sun".
        for (const char* k = keys; *k; ++k)
            d.HandleKey(int16_t(*k));
    }
    // The raw bytes of the saved-work file, so a comparison also notices changes that loading the
    // slots would not show.
    std::string FileBytes() { return kvtest::TempDir::read(dir / "Mod4000.rsc"); }

    // The table being saved. It is kept apart from `table`, which the open dialog fills, so
    // comparing the two proves a full trip through the file.
    std::vector<uint8_t> savedImage = TableImage(77);
};

// The scanner's highlight, centred on a slot and larger than it, leaves the
// name field below whole, in every slot.
TEST_F(SaveDialogTest, TheNameFieldsStandClearOfTheHighlightAroundTheirSlot)
{
    const int16_t picture = NewSprite(32, 24, 1);
    auto d = SaveDialog(picture);
    // There are three slots to a row, so 0 and 1 are neighbours in the first row and 5 ends the
    // second.
    for (int n : {0, 1, 5}) {
        SCOPED_TRACE(n);
        const int nameTop = d->GetNameField(n)->GetTextBox().GetPosition().y;
        EXPECT_GT(nameTop, RingEnd(d->GetSlotRect(n), 865));
        EXPECT_GT(nameTop, RingEnd(d->GetSlotRect(n), 851));
    }
}

TEST_F(SaveDialogTest, TheNewPictureSavedIntoASlotOpensAgainWithItsNameAndColours)
{
    const int16_t picture = Picture(30);
    // Taken before the dialog gets the sprite, so the reopened picture is compared with the
    // original pixels.
    const std::vector<uint8_t> pixels = Pixels(picture);
    auto d = SaveDialog(picture);
    ASSERT_TRUE(d->IsAlive());
    Delay(0);
    // The starting state: OK is off (858, on is 856), the file button is on (875, off is 877) and
    // the trash is empty (861, filled is 863).
    EXPECT_EQ(GetAnimSprite(d->GetOkAnim()), 858);
    EXPECT_EQ(GetAnimSprite(d->GetFileAnim()), 875);
    EXPECT_EQ(GetAnimSprite(d->GetTrashAnim()), 861);

    EXPECT_TRUE(Drag(*d, d->GetNewPictureAnim(), HomeMiddle(*d), Middle(d->GetSlotRect(4))));
    EXPECT_EQ(d->GetSlotSprite(4), d->GetNewPicture());
    EXPECT_EQ(d->GetSlotName(4), "untitled");
    EXPECT_EQ(GetAnimSprite(d->GetOkAnim()), 856);
    EXPECT_EQ(GetAnimSprite(d->GetFileAnim()), 877) << "the table is in a slot now";
    // While the new picture sits in a slot, its home shows sprite 2 instead. A drop that fails
    // leaves the picture itself there.
    EXPECT_EQ(GetAnimSprite(d->GetNewPictureAnim()), 2);

    // The whole name is chosen, so typing replaces it.
    Type(*d, "SUN");
    EXPECT_EQ(d->GetSlotName(4), "sun");
    // 13 is the Enter key, which does the work of the OK button.
    d->HandleKey(13);
    EXPECT_TRUE(d->IsClosed());
    EXPECT_EQ(result, 1);
    d.reset();

    // A value neither dialog is expected to store, so the 1 checked below must come from the open
    // dialog and not be left over from the save.
    result = 99;
    auto open = Open();
    EXPECT_EQ(open->GetSlotName(4), "sun");
    EXPECT_EQ(Pixels(GetAnimSprite(open->GetSlotAnim(4))), pixels);
    open->OnSpriteClick(open->GetSlotAnim(4), 0);
    open->OnSpriteClick(open->GetSlotAnim(4), 0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(table, savedImage);
}

TEST_F(SaveDialogTest, MovesTrashAndUntrashKeepNamesAndTheNewTableTakesTheFirstFreeId)
{
    SaveSlots({{0, "alpha"}, {1, "beta"}, {2, "gamma"}});
    auto d = SaveDialog(Picture(60));
    // Zero marks an empty slot, so the ASSERT makes sure a real picture was loaded before its
    // handle is followed from slot to slot.
    const int16_t alpha = d->GetSlotSprite(0);
    ASSERT_NE(alpha, 0);

    EXPECT_TRUE(DragSlot(*d, 0, Middle(d->GetSlotRect(4))));
    EXPECT_EQ(d->GetSlotSprite(4), alpha);
    EXPECT_EQ(d->GetSlotSprite(0), 0);
    EXPECT_EQ(d->GetSlotName(4), "alpha");
    EXPECT_FALSE(d->GetNameField(0)->IsActive());
    EXPECT_TRUE(d->GetNameField(4)->IsActive());

    // Only empty slots take a picture.
    DragSlot(*d, 4, Middle(d->GetSlotRect(1)));
    EXPECT_EQ(d->GetSlotSprite(4), alpha);
    EXPECT_EQ(d->GetSlotName(1), "beta");

    // Remembered now because the slot reads 0 once its picture is in the trash, and the handle is
    // needed to recognise it when it comes out.
    const int16_t beta = d->GetSlotSprite(1);
    DragSlot(*d, 1, Middle(d->GetTrashRect()));
    EXPECT_EQ(d->GetTrashCount(), 1u);
    EXPECT_EQ(d->GetSlotSprite(1), 0);
    EXPECT_EQ(d->GetSlotName(1), "");
    EXPECT_EQ(GetAnimSprite(d->GetTrashAnim()), 863);

    // Taken out again, it keeps its name.
    EXPECT_TRUE(Drag(*d, d->GetTrashAnim(), Middle(d->GetTrashRect()), Middle(d->GetSlotRect(5))));
    EXPECT_EQ(d->GetTrashCount(), 0u);
    EXPECT_EQ(d->GetSlotSprite(5), beta);
    EXPECT_EQ(d->GetSlotName(5), "beta");
    EXPECT_EQ(GetAnimSprite(d->GetTrashAnim()), 861);

    // Alpha, beta and gamma hold the ids 4000, 4001 and 4002. Beta came back out of the trash and
    // keeps 4001, while gamma stays in it until OK and gives up 4002, which the new table then
    // takes.
    DragSlot(*d, 2, Middle(d->GetTrashRect()));
    Drag(*d, d->GetNewPictureAnim(), HomeMiddle(*d), Middle(d->GetSlotRect(0)));
    // An empty name is kept as "untitled".
    d->HandleKey(platform::VK_DELETE);
    // The field itself stays blank; "untitled" is put in when the slots are saved, as the names
    // loaded below show.
    EXPECT_EQ(d->GetSlotName(0), "");
    EXPECT_TRUE(Press(*d, d->GetOkAnim()));
    EXPECT_TRUE(d->IsClosed());
    EXPECT_EQ(result, 1);
    d.reset();

    // The file is read directly instead of through the open dialog, because the record ids are
    // checked here too.
    CResFile file(4000, nullptr, 1, 0, 0);
    LoadedSlots loaded;
    LoadSlots(file, 4000, false, 60, loaded);
    EXPECT_EQ(loaded.table[4].recordId, 4000);
    EXPECT_EQ(loaded.names[4], "alpha");
    EXPECT_EQ(loaded.table[5].recordId, 4001);
    EXPECT_EQ(loaded.names[5], "beta");
    EXPECT_EQ(loaded.table[0].recordId, 4002) << "the thrown-away id is free again";
    EXPECT_EQ(loaded.names[0], "untitled");
    for (int n : {1, 2, 3})
        EXPECT_EQ(loaded.table[size_t(n)].recordId, 0) << n;
    std::vector<uint8_t> data;
    EXPECT_TRUE(ReadSlotTableData(file, 4002, data));
    EXPECT_EQ(data, savedImage);
    // The loaded pictures are the test's to dispose of. The checks above are EXPECTs, so this is
    // reached even when one of them fails.
    DisposeSlotSprites(loaded);
}

TEST_F(SaveDialogTest, OkWithOnlyMovesSavesThemAndLeavesTheResultWordAlone)
{
    SaveSlots({{0, "alpha"}});
    // The screen's palette, as the lab has it.
    uint8_t rgb[3 * platform::kPaletteSize];
    // A ramp in which no two entries are alike. Entry 40, for example, is red 40, green 215, blue
    // 20, so the 1, 2, 3 written over it further down is a real change.
    for (int i = 0; i < platform::kPaletteSize; ++i) {
        rgb[3 * i] = uint8_t(i);
        rgb[3 * i + 1] = uint8_t(255 - i);
        rgb[3 * i + 2] = uint8_t(i / 2);
    }
    ASSERT_NE(app.GetPalette(), nullptr);
    ASSERT_TRUE(app.GetPalette()->GetPalId().CreateFromRGB(rgb));
    platform::PaletteEntry before[platform::kPaletteSize] = {};
    // Read before the dialog is built, as this is the state that has to come back.
    GetPaletteEntries8(0, platform::kPaletteSize, before);
    auto d = SaveDialog(Picture(60));
    ASSERT_TRUE(d->IsAlive());
    // Whatever the dialog's time did to the colours, the screen gets its own back.
    platform::PaletteEntry changed[platform::kPaletteSize] = {};
    GetPaletteEntries8(0, platform::kPaletteSize, changed);
    // The flags are carried over so that just the colour differs.
    changed[40] = {1, 2, 3, changed[40].flags};
    SetPaletteEntries8(0, platform::kPaletteSize, changed);
    EXPECT_TRUE(DragSlot(*d, 0, Middle(d->GetSlotRect(3))));
    d->HandleKey(13);
    EXPECT_TRUE(d->IsClosed());
    EXPECT_EQ(result, 0) << "no table went into a slot";
    // The palette is read again after the dialog is destroyed, so it may be restored either on
    // closing or on destruction.
    d.reset();
    platform::PaletteEntry after[platform::kPaletteSize] = {};
    GetPaletteEntries8(0, platform::kPaletteSize, after);
    EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);

    auto open = Open();
    EXPECT_EQ(open->GetSlotName(3), "alpha");
    // 852 is what the open dialog shows for an empty slot, so the picture was moved and not
    // copied.
    EXPECT_EQ(GetAnimSprite(open->GetSlotAnim(0)), 852);
}

TEST_F(SaveDialogTest, CancelEscapeAndAltDeleteLeaveTheFileAsItWas)
{
    SaveSlots({{0, "keep"}});
    const std::string before = FileBytes();
    {
        // Each dialog lives in its own block, so it is gone before the file is compared or the
        // next one opens it.
        auto d = SaveDialog(Picture(10));
        DragSlot(*d, 0, Middle(d->GetTrashRect()));
        Drag(*d, d->GetNewPictureAnim(), HomeMiddle(*d), Middle(d->GetSlotRect(3)));
        EXPECT_TRUE(Press(*d, d->GetCancelAnim()));
        EXPECT_TRUE(d->IsClosed());
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(FileBytes(), before);
    {
        auto d = SaveDialog(Picture(10));
        // No picture has been dropped to activate a field, so the focus is set by hand.
        d->GetNameFields().SetFocus(d->GetNameField(0));
        // Delete alone edits the name.
        d->HandleKey(platform::VK_DELETE);
        EXPECT_FALSE(d->IsClosed());
        EXPECT_EQ(d->GetSlotName(0), "");
        // HandleKey receives just the key code, so Alt has to be held down in the event queue.
        // ReleaseAll lets it go again, or the keys in the next block would arrive with Alt still
        // down.
        queue.InjectKeyDown(platform::VK_DELETE, {false, true, false});
        d->HandleKey(platform::VK_DELETE);
        queue.ReleaseAll();
        EXPECT_TRUE(d->IsClosed());
    }
    {
        auto d = SaveDialog(Picture(10));
        d->HandleKey(13); // nothing moved: OK is off
        EXPECT_FALSE(d->IsClosed());
        d->HandleKey(27);
        EXPECT_TRUE(d->IsClosed());
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(SaveDialogTest, ANewPictureLetGoOutsideTheSlotsGoesHome)
{
    auto d = SaveDialog(Picture(10));
    const CRect16& area = d->GetScrollArea();
    // The point is 4 pixels below the scroll area, so it belongs to no slot in sight.
    EXPECT_TRUE(Drag(*d, d->GetNewPictureAnim(), HomeMiddle(*d),
                     CPoint16(int16_t(area.left + 1), int16_t(area.bottom + 4))));
    Delay(0);
    EXPECT_EQ(GetAnimH(d->GetNewPictureAnim()), d->GetHome().x);
    EXPECT_EQ(GetAnimV(d->GetNewPictureAnim()), d->GetHome().y);
    EXPECT_EQ(GetAnimSprite(d->GetFileAnim()), 875);
    EXPECT_FALSE(d->IsOkEnabled());
    EXPECT_FALSE(d->GetNameField(0)->IsActive());

    // The trash takes no new picture: let go over it, the picture comes home
    // whole.
    Drag(*d, d->GetNewPictureAnim(), HomeMiddle(*d), Middle(d->GetTrashRect()));
    Delay(0);
    EXPECT_EQ(GetAnimSprite(d->GetNewPictureAnim()), d->GetNewPicture());
    EXPECT_EQ(GetAnimV(d->GetNewPictureAnim()), d->GetHome().y);
    EXPECT_EQ(d->GetTrashCount(), 0u);
}

TEST_F(SaveDialogTest, TheFileButtonHandsTheTableOverAndKeepsTheMoves)
{
    SaveSlots({{0, "moved"}});
    // Makes a fresh dialog with a fresh picture on each call, since three parts of this test need
    // different answers or buttons.
    auto make = [&] {
        return std::make_unique<CSaveScroll>(20, 3, 850, 4000, Picture(10), true, 25, kColours,
                                             savedImage.data(), savedImage.size(), &result,
                                             &TakeTable, 831, 12);
    };
    {
        // Refused by the callback: the dialog stays.
        g_fileAnswer = 0;
        auto d = make();
        // A true result means the click was taken, not that the dialog closed: the callback
        // answers 0 here and the dialog stays open. The same press returns false once the button
        // is off.
        EXPECT_TRUE(Press(*d, d->GetFileAnim()));
        EXPECT_EQ(g_handedOver, savedImage);
        EXPECT_FALSE(d->IsClosed());
        // With the table in a slot the button is off.
        Drag(*d, d->GetNewPictureAnim(), HomeMiddle(*d), Middle(d->GetSlotRect(2)));
        EXPECT_FALSE(Press(*d, d->GetFileAnim()));
    }
    g_fileAnswer = 1;
    {
        // With nowhere to send the table there is no file button.
        auto plain = std::make_unique<CSaveScroll>(20, 3, 850, 4000, Picture(10), true, 25,
                                                   kColours, savedImage.data(), savedImage.size(),
                                                   &result, nullptr, 831, 12);
        ASSERT_TRUE(plain->IsAlive());
        EXPECT_EQ(plain->GetFileAnim(), nullptr);
    }
    auto d = make();
    DragSlot(*d, 0, Middle(d->GetSlotRect(5)));
    EXPECT_TRUE(Press(*d, d->GetFileAnim()));
    EXPECT_TRUE(d->IsClosed());
    // The result word tells the outcomes apart: 0 when no table was stored, 1 when it was saved
    // into a slot, 2 when the callback accepted it. The pending move is written in this case too,
    // as the reopened dialog shows.
    EXPECT_EQ(result, 2);
    d.reset();
    auto open = Open();
    EXPECT_EQ(open->GetSlotName(5), "moved");
    EXPECT_EQ(GetAnimSprite(open->GetSlotAnim(0)), 852);
}

// Fails the first file step of its kind with an I/O error.
class FailingIo : public CResFileIo
{
public:
    // Chooses which step fails. When true, Write fails and Rename would pass through; when false,
    // the data is written normally and Rename fails.
    bool failWrite = false;
    bool Write(int fd, const void* data, size_t size) override
    {
        if (failWrite) {
            // Set as a failing system call would set it, for code that reads errno after a false
            // return.
            errno = EIO;
            return false;
        }
        return CResFileIo::Write(fd, data, size);
    }
    bool Rename(const std::string& from, const std::string& to) override
    {
        if (!failWrite) {
            errno = EIO;
            return false;
        }
        return CResFileIo::Rename(from, to);
    }
};

TEST_F(SaveDialogTest, AFailedSaveIsToldAndThePreviousFileStays)
{
    SaveSlots({{0, "old"}});
    const std::string before = FileBytes();
    for (bool failWrite : {true, false}) {
        SCOPED_TRACE(failWrite ? "write" : "rename");
        // The message log keeps growing over both rounds, so the count is taken anew to prove that
        // exactly one message was added.
        const size_t told = box.Log().size();
        auto d = SaveDialog(Picture(40));
        Drag(*d, d->GetNewPictureAnim(), HomeMiddle(*d), Middle(d->GetSlotRect(1)));
        DragSlot(*d, 0, Middle(d->GetTrashRect()));
        {
            // Only the save runs on the failing file layer; opening the dialog and reading the
            // file back use the normal one. `io` is declared before `use`, so it outlives the
            // scope that points to it.
            FailingIo io;
            io.failWrite = failWrite;
            ScopedResFileIo use(io);
            d->HandleKey(13);
        }
        EXPECT_TRUE(d->IsClosed());
        EXPECT_EQ(result, 0);
        EXPECT_NE(d->GetStatus(), kRscOk);
        EXPECT_EQ(box.Log().size(), told + 1);
        d.reset();
        EXPECT_EQ(FileBytes(), before);
    }
    auto open = Open();
    EXPECT_EQ(open->GetSlotName(0), "old");
}

TEST_F(SaveDialogTest, AFileThatDoesNotOpenIsToldAndClosesTheDialog)
{
    // A directory with the file's name makes opening fail whatever rights the test runs with,
    // which removing permissions would not do for an administrator.
    ASSERT_TRUE(std::filesystem::create_directory(dir / "Mod4000.rsc"));
    auto d = SaveDialog(Picture(10));
    EXPECT_TRUE(d->IsClosed());
    EXPECT_FALSE(d->IsAlive());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(box.Log().size(), 1u);
    // A dialog that never came alive must still accept a click call and refuse it.
    EXPECT_FALSE(d->OnSpriteClick(d->GetOkAnim(), 0));
}

TEST_F(SaveDialogTest, ScanningMovesAPictureInTwoSteps)
{
    SaveSlots({{0, "scan"}});
    // The scanner has to be active before the dialog is built and clicked, since the same click on
    // a picture would otherwise begin a drag.
    app.MakeScanner()->SetActive(1);
    auto d = SaveDialog(Picture(10));
    ASSERT_TRUE(IsScanningOn());

    // Picked: the picture leaves the screen, the destinations are scanned.
    EXPECT_TRUE(d->OnSpriteClick(d->GetNewPictureAnim(), 0));
    Delay(0);
    EXPECT_TRUE(d->IsScanMoving());
    // The picture is shifted 640 pixels to the right instead of being hidden, and is back at
    // home's x once the move ends.
    EXPECT_EQ(GetAnimH(d->GetNewPictureAnim()), d->GetHome().x + 640);
    int empty = 0;
    // Counts the empty slots in the visible rows, three to a row. With two rows and the one stored
    // picture, 5 of 6 are empty and the scanner holds 6 items. The trash is not among them, as it
    // takes no new picture.
    for (int n = 0; n < d->GetVisibleRows() * 3; ++n)
        empty += d->GetSlotSprite(n) == 0;
    EXPECT_EQ(app.GetScanMgr()->CountItems(), 1 + empty) << "home and the empty slots in sight";
    // Other clicks wait for the destination.
    EXPECT_TRUE(d->OnSpriteClick(d->GetOkAnim(), 0));
    EXPECT_FALSE(d->IsClosed());

    const CPoint16 slot2 = Middle(d->GetSlotRect(2));
    // OnScanPoint has no arguments; the destination is found from the last click position, so that
    // must be set first.
    app.SetLastClickPos(slot2.x, slot2.y);
    EXPECT_TRUE(d->OnScanPoint());
    Delay(0);
    EXPECT_FALSE(d->IsScanMoving());
    EXPECT_EQ(d->GetSlotSprite(2), d->GetNewPicture());
    EXPECT_EQ(GetAnimH(d->GetNewPictureAnim()), d->GetHome().x);

    // A stored picture into the trash, then out of it into another slot.
    const int16_t stored = d->GetSlotSprite(0);
    EXPECT_TRUE(d->OnSpriteClick(d->GetSlotPictureAnim(0), 0));
    const CPoint16 trash = Middle(d->GetTrashRect());
    app.SetLastClickPos(trash.x, trash.y);
    EXPECT_TRUE(d->OnScanPoint());
    EXPECT_EQ(d->GetTrashCount(), 1u);
    EXPECT_EQ(d->GetSlotSprite(0), 0);

    // Clicking the filled trash picks its picture up, so the next scan point decides where it
    // goes.
    EXPECT_TRUE(d->OnSpriteClick(d->GetTrashAnim(), 0));
    const CPoint16 slot7 = Middle(d->GetSlotRect(7));
    app.SetLastClickPos(slot7.x, slot7.y);
    EXPECT_TRUE(d->OnScanPoint());
    EXPECT_EQ(d->GetSlotSprite(7), stored);
    EXPECT_EQ(d->GetSlotName(7), "scan");
    EXPECT_EQ(d->GetTrashCount(), 0u);
    // A point that is no destination is not the dialog's.
    EXPECT_FALSE(d->OnScanPoint());
}

TEST_F(SaveDialogTest, TheArrowsScrollSlotsAndNamesAndTheFrameIsDrawn)
{
    auto d = SaveDialog(Picture(10));
    // A copy taken before scrolling, since the slot's rectangle moves with the rows.
    const CRect16 first = d->GetSlotRect(0);
    int16_t caretY = GetAnimV(d->GetNameField(0)->GetCaretAnim());
    EXPECT_TRUE(d->OnSpriteClick(d->GetDownAnim(), 0));
    Delay(0);
    EXPECT_EQ(d->GetFirstVisibleRow(), 1);
    // Scrolling down one row moves the contents up by one row pitch. Slot, picture and caret must
    // shift by the same amount, or a name would part from its picture.
    EXPECT_EQ(d->GetSlotRect(0).top, first.top - d->GetRowPitch());
    EXPECT_EQ(GetAnimV(d->GetSlotPictureAnim(0)), first.top - d->GetRowPitch());
    EXPECT_EQ(GetAnimV(d->GetNameField(0)->GetCaretAnim()), caretY - d->GetRowPitch());
    EXPECT_TRUE(d->OnSpriteClick(d->GetUpAnim(), 0));
    Delay(0);
    EXPECT_EQ(d->GetSlotRect(0), first);

    // The sunken frame lies just outside the scroll area, in the bevel's
    // dark colour at the top and left.
    uint8_t bevel[5];
    GetBevelColors(bevel, true);
    const int16_t panel = GetAnimSprite(d->GetBackdropAnim());
    const CRect16& area = d->GetScrollArea();
    const CRect16& dialog = d->GetDialogRect();
    const uint8_t* bits = GetSpriteBits(panel);
    const int16_t row = GetSpriteRowBytes(panel);
    // The backdrop sprite has its own origin, so the dialog's corner is subtracted from screen
    // positions. The frame's left edge is sampled 1 pixel outside the area and its top edge 2
    // pixels outside.
    const int x = area.left - 1 - dialog.left;
    const int y = area.top - 2 - dialog.top;
    // Both samples are taken 10 pixels along their edge, clear of the corner where the two edges
    // meet.
    EXPECT_EQ(bits[(y + 10) * row + x], bevel[1]);
    EXPECT_EQ(bits[y * row + x + 10], bevel[1]);
    ReleaseSpriteBits(panel);
}

} // namespace
