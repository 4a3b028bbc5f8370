// The book screen: sections, pages, history and links.

#include "BookFixture.h"

#include "book/FBButtons.h"
#include "book/FBNotesFrame.h"
#include "engine/runtime/CResFile.h"
#include "engine/runtime/CorPrefs.h"
#include "engine/runtime/CoreGlobals.h"
#include "framework/EAnimation.h"
#include "framework/EFilmStrip.h"
#include "framework/EGraphicText.h"
#include "framework/EMouseOver.h"
#include "platform/byteorder.h"

namespace {

using booktest::BookScreenTest;

TEST_F(BookScreenTest, EntersFromTheLabOnLightsContentsPageAndLeavesBackToIt)
{
    // The second visit shows that leaving cleans up enough for the book to open again in the same
    // starting state, although the first visit left from page 2.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        EnterFromLab();
        ASSERT_EQ(app.GetCurrentModule(), kBookModule);
        ASSERT_NE(Screen(), nullptr);
        EXPECT_EQ(g_BookSection, kBookRovarSection);
        EXPECT_EQ(Screen()->GetShownPage(), 1);
        ASSERT_NE(Screen()->GetPageRecord(), nullptr);
        EXPECT_TRUE(Screen()->GetPageRecord()->IsContents());
        // The pixel's colour is 30 plus the section number, so it tells which section's background
        // was really drawn.
        EXPECT_EQ(Work(600, 20), 30 + kBookRovarSection) << "the light section's background";
        // A page change, then the exit.
        Screen()->PageStepAction(1, false);
        EXPECT_EQ(g_BookPage, 2);
        // The exit is checked after a few ticks, when the engine has had time to change modules.
        Click([this] { Screen()->ExitAction(); });
        RunTicks(3);
        EXPECT_EQ(app.GetCurrentModule(), 4);
        EXPECT_EQ(Screen(), nullptr);
        EXPECT_EQ(GetCurrentModule(), nullptr);
    }
}

TEST_F(BookScreenTest, PageButtonsEndAtEachSectionsFirstAndLastPage)
{
    EnterFromLab();
    ASSERT_NE(Screen(), nullptr);
    for (int16_t section : {kBookElecSection, kBookSoundSection, kBookRovarSection}) {
        SCOPED_TRACE(section);
        Screen()->SectionTabAction(section);
        EXPECT_EQ(g_BookSection, section);
        EXPECT_FALSE(Screen()->CanGoPrevious());
        EXPECT_TRUE(Screen()->CanGoNext());
        const int16_t last = BookPageCount(section);
        // GoToPage is given the page number, but the caller sets g_BookPage first. The tests keep
        // to this order throughout, and the step keys below start from the page set here.
        g_BookPage = last;
        ASSERT_TRUE(Screen()->GoToPage(last));
        EXPECT_FALSE(Screen()->CanGoNext());
        EXPECT_TRUE(Screen()->CanGoPrevious());
        Screen()->KeyDown(39, 0); // Right on the last page does nothing
        EXPECT_EQ(g_BookPage, last);
        // Left must move g_BookPage and the shown page together, so both are checked.
        Screen()->KeyDown(37, 0);
        EXPECT_EQ(g_BookPage, last - 1);
        EXPECT_EQ(Screen()->GetShownPage(), last - 1);
    }
}

TEST_F(BookScreenTest, TruncatedMissingAndOutOfRangePagesAreRefused)
{
    EnterFromLab();
    ASSERT_NE(Screen(), nullptr);
    g_BookPage = 4;
    ASSERT_TRUE(Screen()->GoToPage(4));
    // Pages 5 and 6 are within the section's numbers but can't be loaded; the others are outside
    // its range, on both sides of it.
    for (int16_t page : {5, 6, 0, -3, 22, 5101}) {
        SCOPED_TRACE(page);
        g_BookPage = page;
        EXPECT_FALSE(Screen()->GoToPage(page));
        // The global already holds the refused number when GoToPage is called, so a refusal has to
        // put back the page still on screen. Otherwise the next step would start from a page that
        // isn't shown.
        EXPECT_EQ(g_BookPage, 4);
        EXPECT_EQ(Screen()->GetShownPage(), 4);
        EXPECT_EQ(Screen()->GetNotesFrame()->GetPageText().title, "Page 4");
    }
    // Next from page 4 runs into page 5: the book stays on page 4.
    Screen()->PageStepAction(1, false);
    EXPECT_EQ(g_BookPage, 4);
}

TEST_F(BookScreenTest, NestedEntryOnAPageTheSectionLacksOpensItsFirstPage)
{
    // Both globals are set before the module is pushed, because the book takes its starting place
    // from them. The section is kept, and page 40, which it lacks, falls back to 1.
    g_BookSection = kBookSoundSection;
    g_BookPage = 40;
    PushModule(int16_t(kBookModule));
    RunTicks(2);
    ASSERT_NE(Screen(), nullptr);
    EXPECT_EQ(g_BookSection, kBookSoundSection);
    EXPECT_EQ(g_BookPage, 1);
    EXPECT_EQ(Screen()->GetShownPage(), 1);
}

TEST_F(BookScreenTest, HistoryHoldsEightyEntriesAndDropsTheOldest)
{
    EnterFromLab();
    ASSERT_NE(Screen(), nullptr);
    // PushHistory records g_BookPage without loading it, so numbers past the section's last page
    // will do here. After 81 pushes into 80 places, entry 0 holds page 2 and entry 79 holds page
    // 81.
    for (int i = 1; i <= 81; ++i) {
        g_BookPage = int16_t(i);
        Screen()->PushHistory();
    }
    EXPECT_EQ(Screen()->GetHistoryCount(), kBookHistoryMax);
    EXPECT_EQ(Screen()->GetHistoryPage(0), 2) << "the first push was dropped";
    EXPECT_EQ(Screen()->GetHistoryPage(79), 81);

    // Back consumes entries; one for the page shown changes nothing.
    g_BookPage = 3;
    ASSERT_TRUE(Screen()->GoToPage(3));
    Screen()->PageStepAction(1, false); // pushes page 3, shows page 4
    EXPECT_EQ(Screen()->GetShownPage(), 4);
    Screen()->BackAction(false);
    EXPECT_EQ(g_BookPage, 3);
    EXPECT_EQ(Screen()->GetShownPage(), 3);
    // The history was full, so the step's push of page 3 dropped another old entry and left the
    // count at 80. Back then took that push off again, which leaves 79.
    EXPECT_EQ(Screen()->GetHistoryCount(), kBookHistoryMax - 1);
}

TEST_F(BookScreenTest, BackReturnsAcrossSectionsAndAnEmptyHistoryOnlyRefreshes)
{
    EnterFromLab();
    ASSERT_NE(Screen(), nullptr);
    Screen()->BackAction(false);
    EXPECT_EQ(g_BookSection, kBookRovarSection);
    EXPECT_EQ(Screen()->GetShownPage(), 1);
    EXPECT_FALSE(Screen()->CanGoBack());

    // Going to a page directly pushes nothing: the count of 1 below comes from the section tab
    // alone.
    g_BookPage = 7;
    ASSERT_TRUE(Screen()->GoToPage(7));
    Screen()->SectionTabAction(kBookElecSection);
    EXPECT_EQ(Screen()->GetHistoryCount(), 1);
    Screen()->SectionTabAction(kBookTitleSection);
    EXPECT_EQ(Screen()->GetHistoryCount(), 2);
    Screen()->SectionTabAction(kBookTitleSection); // from the title page: nothing pushed
    EXPECT_EQ(Screen()->GetHistoryCount(), 2);
    EXPECT_EQ(Screen()->KeyDown(8, 0), 1) << "keys on the title page are eaten";
    EXPECT_EQ(Screen()->GetHistoryCount(), 2);

    // Entries come back last in, first out: first the electricity page left for the title page,
    // then page 7 of the light section. An entry therefore has to carry its section as well as its
    // page.
    Screen()->BackAction(false);
    EXPECT_EQ(g_BookSection, kBookElecSection);
    Screen()->BackAction(false);
    EXPECT_EQ(g_BookSection, kBookRovarSection);
    EXPECT_EQ(Screen()->GetShownPage(), 7);
    EXPECT_EQ(Screen()->GetNotesFrame()->GetPageText().title, "Page 7");
}

// Gives the screen point at the middle of a picture whose rectangle is relative to the point at. A
// rectangle from 0 to 13 placed at 100 gives 100 + 13 / 2 = 106, as the division drops the half.
CPoint16 Centre(const CRect16& r, CPoint16 at)
{
    return CPoint16(int16_t(at.x + (r.left + r.right) / 2), int16_t(at.y + (r.top + r.bottom) / 2));
}

TEST_F(BookScreenTest, LinkHotSpotsAreWhereThePicturesShow)
{
    EnterFromLab();
    ASSERT_NE(Screen(), nullptr);
    g_BookPage = 2;
    ASSERT_TRUE(Screen()->GoToPage(2));
    FBNotesFrame* notes = Screen()->GetNotesFrame();
    ASSERT_NE(notes, nullptr);
    ASSERT_EQ(notes->GetLinkCount(), 2);
    // The pixel checks below read what has been drawn, so the page must be painted first.
    UpdateScreen(0);
    RunTicks(2);

    // The entries are copies, so they keep these positions while the clicks below change the page.
    const FBLinkEntry page = notes->GetLink(0);
    const FBLinkEntry sound = notes->GetLink(1);
    EXPECT_EQ(page.active, 1);
    EXPECT_EQ(sound.soundLink, 1);
    EXPECT_EQ(sound.linePosition, -1) << "sound links are not listed";
    ASSERT_GE(page.linePosition, 0);
    const CPoint16 inText = Centre(page.pictureRect, page.textPoint);
    const CPoint16 onLine = Centre(page.pictureRect, page.linePoint);
    EXPECT_EQ(Work(inText.x, inText.y), 60) << "the page text shows the link picture there";
    EXPECT_EQ(Work(onLine.x, onLine.y), 60) << "so does the See Also line";
    const CPoint16 soundAt = Centre(sound.pictureRect, sound.textPoint);
    EXPECT_EQ(Work(soundAt.x, soundAt.y), 61);

    // A press in the text that misses the links is used up; one beside the
    // text is not.
    EXPECT_EQ(notes->ClickLink(CPoint16(200, 300)), 1);
    EXPECT_EQ(g_BookPage, 2);
    EXPECT_EQ(notes->ClickLink(CPoint16(400, 100)), 0);
    // A sound link uses up the press like a page link, but the page stays and nothing is added to
    // the history, which is why the count after the next click is 1.
    EXPECT_EQ(notes->ClickLink(soundAt), 1);
    EXPECT_EQ(g_BookPage, 2);

    // The line's picture follows the link; back returns to page 2.
    EXPECT_EQ(notes->ClickLink(onLine), 1);
    EXPECT_EQ(g_BookPage, 3);
    EXPECT_EQ(Screen()->GetShownPage(), 3);
    EXPECT_EQ(Screen()->GetHistoryCount(), 1);
    Screen()->BackAction(false);
    EXPECT_EQ(Screen()->GetShownPage(), 2);

    // Through the book's own press handling, as the engine delivers it.
    const FBLinkEntry again = Screen()->GetNotesFrame()->GetLink(0);
    const CPoint16 at = Centre(again.pictureRect, again.textPoint);
    app.HandleMouseDown(CPoint32{at.x, at.y});
    EXPECT_EQ(Screen()->GetShownPage(), 3);
}

TEST_F(BookScreenTest, AScrolledOutLinkCannotBeClicked)
{
    EnterFromLab();
    ASSERT_NE(Screen(), nullptr);
    g_BookPage = 2;
    ASSERT_TRUE(Screen()->GoToPage(2));
    FBNotesFrame* notes = Screen()->GetNotesFrame();
    const FBLinkEntry before = notes->GetLink(0);
    // One text line is 14 pixels high, so this moves the link up by a line, which is enough to
    // take it out of the text area and make it inactive.
    notes->ScrollLinks(CPoint16(0, -14));
    EXPECT_EQ(notes->GetLink(0).active, 0);
    const FBLinkEntry after = notes->GetLink(0);
    // The click is aimed at the link's new place, not its old one, so a 0 shows that the link is
    // refused even where its picture would now be.
    EXPECT_EQ(notes->ClickLink(Centre(after.pictureRect, after.textPoint)), 0)
        << "above the text area";
    // The opposite move must bring back both the active flag and the exact position, so that
    // scrolling back and forth adds up no error.
    notes->ScrollLinks(CPoint16(0, 14));
    EXPECT_EQ(notes->GetLink(0).active, 1);
    EXPECT_EQ(notes->GetLink(0).textPoint.y, before.textPoint.y);
}

TEST_F(BookScreenTest, LeavingANestedBookRestoresTheEntrySection)
{
    EnterFromLab();
    ASSERT_NE(Screen(), nullptr);
    Screen()->SectionTabAction(kBookSoundSection);
    EXPECT_EQ(g_BookSection, kBookSoundSection);
    // The book was entered in the light section, and it is that one, not the sound section last
    // shown, which must be in g_BookSection after the exit.
    Click([this] { Screen()->ExitAction(); });
    RunTicks(3);
    EXPECT_EQ(app.GetCurrentModule(), 4);
    EXPECT_EQ(g_BookSection, kBookRovarSection);
}

TEST_F(BookScreenTest, NotesAreStoredAsTheSectionsRecordAndReplacedWhole)
{
    EnterFromLab();
    ASSERT_NE(Screen(), nullptr);
    g_BookPage = 2;
    ASSERT_TRUE(Screen()->GoToPage(2));
    FBNotesFrame* notes = Screen()->GetNotesFrame();
    notes->GetTextItem()->SetText("First notes");
    ASSERT_TRUE(notes->SaveNotes(0, 0));
    notes->GetTextItem()->SetText("Second");
    // Saving with 1 as the second argument also leaves the text item empty, so the stored text has
    // to be read from the file below.
    ASSERT_TRUE(notes->SaveNotes(0, 1));
    EXPECT_TRUE(notes->GetTextItem()->IsEmpty());
    // The file is opened separately, so the check sees what was written and not what the notes
    // frame still holds in memory.
    CResFile file(5000, nullptr, 1, 0, 1);
    ASSERT_TRUE(file.IsFileOpen());
    char buffer[32] = {};
    EXPECT_EQ(file.ReadResource(buffer, sizeof buffer, kResTypePageText, 50), kRscOk);
    // "First notes" has 11 characters and "Second" 6. A size of 6 shows that no tail of the longer
    // text is left and that no ending zero is stored, so the string below is built with its
    // length.
    EXPECT_EQ(file.GetResourceSize(file.GetResource(kResTypePageText, 50)), 6);
    EXPECT_EQ(std::string(buffer, 6), "Second");
}

// --- the user's preferences -----------------------------------------------------------

// A guest's preferences file, which the book reads when it opens and when it
// shows its title page; the product's record in memory starts all zero.
class BookPrefsTest : public BookScreenTest
{
protected:
    // The constructor runs before SetUp, so the record and both hooks are in place before the
    // fixture starts anything.
    BookPrefsTest()
    {
        app.record.assign(17, 0);
        GetCoreGlobals().installPath = [this] { return dir.str() + "/"; };
        GetCoreGlobals().currentUser = [] { return std::string("Guest"); };
    }

    // The words not given are 0; word 2 switches the levels on.
    void WriteUserFile(std::map<int, uint16_t> words)
    {
        // The record is 17 words of two bytes, so an index must be from 0 to 16; a higher one
        // would write past the array.
        uint8_t bytes[34] = {};
        // emplace adds word 2 only if the caller gave none, so a test can still pass 0 there to
        // switch the levels off.
        words.emplace(2, 1);
        for (const auto& [index, value] : words)
            platform::StoreU16LE(bytes + 2 * index, value);
        ASSERT_EQ(app.GetCorPrefs()->WriteAppRecord(nullptr, bytes, sizeof bytes), 1);
    }

    // How many pictures of a title row show, with lit lamps under them and
    // unlit ones under the rest.
    int ShownLevel(int row)
    {
        // Doubles as the column where the next lit lamp must be. With lamps 0, 1 and 3 lit, shown
        // is 2 when column 3 is reached, and the gap gives -1. A missing picture or lamp, a hidden
        // lamp, or a lamp that disagrees with its picture gives -1 too, so a broken row can't pass
        // for a level.
        int shown = 0;
        for (int c = 0; c < 8; ++c) {
            EAnimation* picture = Screen()->GetTitlePicture(row, c);
            EFilmStrip* lamp = Screen()->GetTitleLamp(row, c);
            if (!picture || !lamp || !lamp->IsVisible())
                return -1;
            const bool lit = lamp->GetRow() == 1;
            if (lit != bool(picture->IsVisible()) || (lit && c != shown))
                return -1;
            shown += lit ? 1 : 0;
        }
        return shown;
    }
};

TEST_F(BookPrefsTest, TheTitlePageShowsTheLevelsOfTheUsersFile)
{
    // Scores: light 22 is level 3, electricity 62 level 7, sound 0 level 0.
    WriteUserFile({{15, 22}, {9, 62}, {12, 0}});
    // The file has to be written before this, as the book reads it on opening.
    EnterFromLab();
    ASSERT_NE(Screen(), nullptr);
    Screen()->SectionTabAction(kBookTitleSection);
    EXPECT_EQ(ShownLevel(0), 3) << "row 1 is the light lab";
    EXPECT_EQ(ShownLevel(1), 7) << "row 2 is the electricity lab";
    EXPECT_EQ(ShownLevel(2), 0) << "row 3 is the sound lab";

    // The title page reads the file again each time it is shown.
    WriteUserFile({{15, 77}, {9, 2}, {12, 32}});
    // The book must leave the title page first, so that the next tab shows it anew and reads the
    // changed file.
    Screen()->SectionTabAction(kBookSoundSection);
    Screen()->SectionTabAction(kBookTitleSection);
    // The levels fit the score's tens rounded up: 77 gives 8, which fills the row, 2 gives 1 and
    // 32 gives 4.
    EXPECT_EQ(ShownLevel(0), 8);
    EXPECT_EQ(ShownLevel(1), 1);
    EXPECT_EQ(ShownLevel(2), 4);
}

TEST_F(BookPrefsTest, TheUsersHelpBubbleOptionSwitchesTheBooksBubbles)
{
    // The option is read when the book opens, so each pass writes the file, enters, checks and
    // leaves again.
    for (uint16_t option : {0, 1}) {
        SCOPED_TRACE(option);
        WriteUserFile({{3, option}});
        EnterFromLab();
        auto* book = dynamic_cast<FBook*>(GetCurrentModule());
        ASSERT_NE(book, nullptr);
        auto* help = dynamic_cast<EMouseOverHelpHandler*>(book->GetHelpHandler());
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->IsEnabled(), option);
        // The items keep their help ids either way.
        uint16_t id = 0;
        // The id starts at 0, so the 6 checked below must have been filled in by this call.
        EXPECT_TRUE(Screen()->GetPrintButton()->GetHelpId(&id));
        EXPECT_EQ(id, 6);
        Click([this] { Screen()->ExitAction(); });
        RunTicks(3);
        // The next pass enters from the lab again, so the test stops here if the book hasn't been
        // left.
        ASSERT_EQ(app.GetCurrentModule(), 4);
    }
}

} // namespace
