// The book's buttons, printing and demonstrations on the real engine.

#include "BookFixture.h"

#include "book/FBButtons.h"
#include "book/FBDemoFrame.h"
#include "book/FBNotesFrame.h"
#include "engine/runtime/CResFile.h"
#include "framework/EAnimation.h"
#include "framework/EFilmStrip.h"
#include "framework/EGraphicText.h"
#include "framework/ESoundPlayer.h"
#include "platform/null/null_print.h"
#include "platform/services.h"

namespace {

using booktest::BookScreenTest;
using kvtest::SolidSprite;

std::string Lines(int n)
{
    std::string text = "??Long>";
    for (int i = 0; i < n; ++i)
        text += i == 0 ? "A" : "\nA";
    return text;
}

class BookButtonsTest : public BookScreenTest
{
protected:
    // The texts and records are filled in here because the base class writes them into the book
    // during SetUp; anything added later would not reach the pages.
    BookButtonsTest() : m_print(platform::WithService(&platform::Services::print, &printers))
    {
        const platform::PrinterName printer{"Office Laser", "LASER", "LPT1:"};
        printers.printers = {printer};
        printers.defaultPrinter = printer;
        // Line counts on both sides of a sheet's edge: 27 and 28, 54 and 55 for a sheet of 27
        // lines, and 29 and 30 for the 29 lines of notes mode.
        texts[7] = Lines(27);
        texts[8] = Lines(28);
        texts[9] = Lines(54);
        texts[10] = Lines(55);
        texts[13] = Lines(29);
        texts[14] = Lines(30);
        // Page 11: two on/off switches over base picture 5500.
        FBPageRecord two;
        // The record replaces the one SetUp would make, so the kind and text have to be given
        // again.
        two.kind = 2;
        two.textId = 5311;
        two.demoType = 2;
        two.basePicture = 5500;
        two.demos[0] = {5500, 1, 1};
        two.demos[1] = {5500, 1, 2};
        records[11] = two;
        // Page 12: stills whose first demo is missing.
        FBPageRecord stills;
        stills.kind = 2;
        stills.textId = 5312;
        stills.demoType = 1;
        stills.demos[1] = {5501, 2, 1};
        records[12] = stills;
    }
    void AddMore() override
    {
        // Two switches have four combinations, so there are four pictures, 5500 to 5503, in
        // colours 70 to 73. The colour on the screen then tells which one is shown.
        for (int i = 0; i < 4; ++i)
            AddItem(5, "SPR", 5500 + i, SolidSprite(20, 20, uint8_t(70 + i)));
    }

    // Declared before m_print, so it is destroyed after the service that points to it has been
    // taken out.
    platform::NullPrintService printers;

private:
    platform::ScopedServices m_print;
};

TEST_F(BookButtonsTest, TheLightSectionHidesItsTabsAndEndsItsPageButtons)
{
    EnterFromLab();
    ASSERT_NE(Screen(), nullptr);
    FBModule* s = Screen();
    ASSERT_NE(s->GetExitButton(), nullptr);
    EXPECT_EQ(s->GetExitButton()->GetPosition(), CPoint16(8, 428));
    EXPECT_EQ(s->GetExitButton()->GetPictureId(), 5121);
    for (int16_t section :
         {kBookRovarSection, kBookElecSection, kBookSoundSection, kBookTitleSection})
        EXPECT_FALSE(s->GetTab(section)->IsVisible()) << section;
    // The first page has nothing before it, and nothing has been visited yet, so both Previous and
    // Back are off.
    EXPECT_TRUE(s->GetPrevButton()->IsDisabled());
    EXPECT_FALSE(s->GetNextButton()->IsDisabled());
    EXPECT_TRUE(s->GetBackButton()->IsDisabled());

    s->GetNextButton()->Action(0);
    EXPECT_EQ(g_BookPage, 2);
    EXPECT_FALSE(s->GetPrevButton()->IsDisabled());
    EXPECT_FALSE(s->GetBackButton()->IsDisabled());
    // Puts the global page and the shown one at 20, so that a single step reaches the last page,
    // 21.
    g_BookPage = 20;
    ASSERT_TRUE(s->GoToPage(20));
    s->GetNextButton()->Action(0);
    EXPECT_EQ(g_BookPage, 21);
    EXPECT_TRUE(s->GetNextButton()->IsDisabled());
    // Called directly on the disabled button, as the repeat of a mouse button still held down
    // would be.
    s->GetNextButton()->RepeatAction(0);
    EXPECT_EQ(g_BookPage, 21) << "a held button stops at the last page";

    // The contents button goes to page 1 and is off while the contents show.
    FBTOCBtn* contents = s->GetNotesFrame()->GetContentsButton();
    ASSERT_NE(contents, nullptr);
    EXPECT_FALSE(contents->IsDisabled());
    contents->Action(0);
    EXPECT_EQ(s->GetShownPage(), 1);
    EXPECT_TRUE(s->GetNotesFrame()->GetContentsButton()->IsDisabled());
}

TEST_F(BookButtonsTest, TabsSwitchSectionsOutsideTheLightSection)
{
    EnterFromLab();
    ASSERT_NE(Screen(), nullptr);
    FBModule* s = Screen();
    // The tabs are hidden in the light section, so the action is called directly to get out of it.
    s->GetTab(kBookSoundSection)->Action(0);
    EXPECT_EQ(g_BookSection, kBookSoundSection);
    EXPECT_TRUE(s->GetTab(kBookSoundSection)->IsVisible());
    EXPECT_TRUE(s->GetTab(kBookSoundSection)->IsDisabled());
    EXPECT_FALSE(s->GetTab(kBookElecSection)->IsDisabled());
    EXPECT_EQ(s->GetTab(kBookElecSection)->GetPictureId(), 5407);
    s->GetTab(kBookTitleSection)->Action(0);
    EXPECT_EQ(g_BookSection, kBookTitleSection);
    EXPECT_EQ(s->GetExitButton()->GetPosition(), CPoint16(14, 435));
    EXPECT_TRUE(s->GetTab(kBookTitleSection)->IsDisabled());
    EXPECT_FALSE(s->GetPrevButton()->IsVisible());
    ASSERT_NE(s->GetTitleLamp(0, 0), nullptr);
    for (int r = 0; r < 3; ++r)
        EXPECT_TRUE(s->GetTitleLamp(r, 7)->IsVisible());
}

TEST_F(BookButtonsTest, PrintingTakesASheetForEveryTwentySevenLines)
{
    EnterFromLab();
    ASSERT_NE(Screen(), nullptr);
    // Page and expected sheets, the lines divided by 27 and rounded up: 27 lines give 1, 28 and 54
    // give 2, and 55 give 3.
    const std::pair<int16_t, int16_t> cases[] = {{7, 1}, {8, 2}, {9, 2}, {10, 3}};
    for (const auto& [page, sheets] : cases) {
        SCOPED_TRACE(page);
        g_BookPage = page;
        ASSERT_TRUE(Screen()->GoToPage(page));
        // Each sheet is a document of its own, so the printer's list must grow by the number of
        // sheets.
        const size_t before = printers.documents.size();
        EXPECT_TRUE(Screen()->PrintAction());
        EXPECT_EQ(Screen()->GetSheetsPrinted(), sheets);
        EXPECT_EQ(printers.documents.size(), before + size_t(sheets));
        // The screen's layout is back: the text at its home, the controls shown.
        EXPECT_EQ(Screen()->GetNotesFrame()->GetTextItem()->GetTextBox().GetPosition(),
                  CPoint16(60, 85));
        // The later sheets print lines further down, so the text also has to be scrolled back to
        // its top.
        EXPECT_EQ(Screen()->GetNotesFrame()->GetTextItem()->GetTextBox().GetFirstVisibleLine(), 0);
        EXPECT_TRUE(Screen()->GetExitButton()->IsVisible());
    }
}

TEST_F(BookButtonsTest, AFailedSheetIsReportedOnceAndEndsThePrint)
{
    EnterFromLab();
    ASSERT_NE(Screen(), nullptr);
    // 55 lines need three sheets, so after a failure on the first there are two more that could
    // report it again.
    g_BookPage = 10;
    ASSERT_TRUE(Screen()->GoToPage(10));
    // Every step that can fail is the printer's, not the sheet's: the next
    // sheet would meet the same failure and tell the user again.
    struct Case
    {
        const char* name;
        // A pointer to a member, so a row can name the printer's switch that the loop turns on and
        // off.
        bool platform::NullPrintService::*fail;
    };
    const Case cases[] = {
        {"no printer", &platform::NullPrintService::refuseOpen},
        {"the document", &platform::NullPrintService::failStartDoc},
        {"the page", &platform::NullPrintService::failStartPage},
        {"the drawing", &platform::NullPrintService::failDraw},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printers.*c.fail = true;
        // Clears the earlier rounds' messages so that the count below is this round's alone.
        box.Clear();
        EXPECT_FALSE(Screen()->PrintAction());
        EXPECT_EQ(Screen()->GetSheetsPrinted(), 0);
        EXPECT_EQ(box.Log().size(), 1u) << "the user is told once";
        // The switch is still on, so printing one more area fails as well. It comes after the
        // message count, which would otherwise include a message from this call.
        EXPECT_EQ(PrintScreenArea(25, CRect16(0, 0, 640, 480)), 0) << "a second sheet fails too";
        EXPECT_TRUE(Screen()->GetPrintButton()->IsVisible());
        EXPECT_EQ(Screen()->GetNotesFrame()->GetTextItem()->GetTextBox().GetPosition(),
                  CPoint16(60, 85));
        // Off again before the next round, so that one step fails at a time. The checks above are
        // EXPECTs, which do not leave the loop early.
        printers.*c.fail = false;
    }
    // Nothing was lost: the same print goes through once the printer works.
    EXPECT_TRUE(Screen()->PrintAction());
    EXPECT_EQ(Screen()->GetSheetsPrinted(), 3);
}

TEST_F(BookButtonsTest, InNotesModeAPrintSavesTheNotesAndTakesTwentyNineLinesASheet)
{
    EnterFromLab();
    ASSERT_NE(Screen(), nullptr);
    // The same rounding up with 29 lines to a sheet: 29 lines give 1 sheet and 30 give 2.
    const std::pair<int16_t, int16_t> cases[] = {{13, 1}, {14, 2}};
    for (const auto& [page, sheets] : cases) {
        SCOPED_TRACE(page);
        g_BookPage = page;
        ASSERT_TRUE(Screen()->GoToPage(page));
        FBNotesFrame* notes = Screen()->GetNotesFrame();
        notes->SetNotesMode(1);
        EXPECT_TRUE(Screen()->PrintAction());
        EXPECT_EQ(Screen()->GetSheetsPrinted(), sheets);
        EXPECT_FALSE(notes->GetTextItem()->IsEmpty()) << "the print keeps the notes";
        EXPECT_EQ(notes->GetTextItem()->GetBounds(), CRect16(60, 85, 245, 378));
        CResFile file(5000, nullptr, 1, 0, 1);
        ASSERT_TRUE(file.HasResource(kResTypePageText, 50));
        // The saved size must match the text on the screen, so an empty or shortened record does
        // not pass.
        EXPECT_EQ(file.GetResourceSize(file.GetResource(kResTypePageText, 50)),
                  notes->GetTextItem()->GetText().GetLength());
        // Notes mode is left so that the next page is opened in the same state as the first.
        notes->SetNotesMode(0);
    }
}

TEST_F(BookButtonsTest, ThePageTextsBoxIsAsTallAsItsLines)
{
    EnterFromLab();
    ASSERT_NE(Screen(), nullptr);
    // Page and number of lines. With the font's pitch of 14 pixels, 27 lines make a box 378 high
    // and 55 lines one of 770, while the width stays 185.
    const std::pair<int16_t, int16_t> cases[] = {{2, 1}, {7, 27}, {9, 54}, {10, 55}};
    for (const auto& [page, lines] : cases) {
        SCOPED_TRACE(page);
        g_BookPage = page;
        ASSERT_TRUE(Screen()->GoToPage(page));
        EGraphicText* text = Screen()->GetNotesFrame()->GetTextItem();
        EXPECT_EQ(text->GetLineCount(), lines);
        EXPECT_EQ(text->GetTextRect(), CRect16(0, 0, 185, int16_t(lines * 14)));
    }
}

TEST_F(BookButtonsTest, KeysPressThePageButtons)
{
    EnterFromLab();
    ASSERT_NE(Screen(), nullptr);
    FBModule* s = Screen();
    struct Step
    {
        int16_t key;
        int16_t page;
        int16_t history;
    };
    // Right and Left step like the page buttons, Backspace goes back like
    // the back button, each pushing or taking a history entry as it does.
    const Step steps[] = {{39, 2, 1}, {39, 3, 2}, {37, 2, 3}, {8, 3, 2},
                          {8, 2, 1},  {8, 1, 0},  {8, 1, 0},  {37, 1, 0}};
    // The first two keys go to pages 2 and 3. Left returns to 2 but counts as a new visit, so the
    // history grows to 3, and Backspace then takes the entries back: 3, 2, 1. The last two keys
    // find no history and no earlier page, so they change nothing and add no entry.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        s->KeyDown(step.key, 0);
        EXPECT_EQ(g_BookPage, step.page);
        EXPECT_EQ(s->GetShownPage(), step.page);
        EXPECT_EQ(s->GetHistoryCount(), step.history);
    }
    // A pressed key leaves its button up, ready for the next press.
    EXPECT_EQ(s->GetNextButton()->GetStateRow(), 0);
    // A button already held down takes no key press.
    s->GetNextButton()->SetDown(0);
    // Page 1 has a next page, so a key press that got through would show as page 2.
    s->KeyDown(39, 0);
    EXPECT_EQ(g_BookPage, 1);
}

TEST_F(BookButtonsTest, DemoSwitchesShowTheBasePictureAndTheirPattern)
{
    EnterFromLab();
    ASSERT_NE(Screen(), nullptr);
    g_BookPage = 11;
    ASSERT_TRUE(Screen()->GoToPage(11));
    FBDemoFrame* demo = Screen()->GetDemoFrame();
    ASSERT_NE(demo, nullptr);
    EXPECT_EQ(demo->GetDemoCount(), 2);
    EXPECT_TRUE(demo->GetButton(1)->IsVisible());
    EXPECT_FALSE(demo->GetButton(3)->IsVisible());
    EXPECT_TRUE(demo->GetWindow()->IsVisible());
    EXPECT_EQ(demo->GetWindow()->GetRow(), 2);

    // Action is called without a click, so the switch's state has to be set first; the action then
    // works out the picture from the switches.
    demo->SetButtonState(2, 1);
    demo->GetButton(2)->Action(0);
    EXPECT_EQ(demo->GetSlot(0)->GetPictureId(), 5500);
    // The pattern is added to the base picture: button 2 adds 1, which gives 5501, and button 1
    // adds 2 more below, which gives 5503. Slot 0 keeps the base, 5500.
    EXPECT_EQ(demo->GetSlot(1)->GetPictureId(), 5501) << "button 2 alone";
    demo->SetButtonState(1, 1);
    demo->GetButton(1)->Action(0);
    EXPECT_EQ(demo->GetSlot(1)->GetPictureId(), 5503) << "both switches";
    // Lets the screen be redrawn before a pixel is read. Picture 5503 is the fourth, so its colour
    // is 70 + 3 = 73.
    RunTicks(2);
    EXPECT_EQ(Work(355, 31), 73) << "the slot shows it";
}

TEST_F(BookButtonsTest, StillsWithoutAFirstDemoHideTheWindowAndIgnoreARepeat)
{
    EnterFromLab();
    ASSERT_NE(Screen(), nullptr);
    g_BookPage = 12;
    ASSERT_TRUE(Screen()->GoToPage(12));
    FBDemoFrame* demo = Screen()->GetDemoFrame();
    // The window has nothing to show at first because the record leaves its first demo empty, but
    // button 2 still works.
    EXPECT_FALSE(demo->GetWindow()->IsVisible());
    demo->GetButton(2)->Action(0);
    EXPECT_EQ(demo->GetSlot(1)->GetPictureId(), 5501);
    EXPECT_EQ(demo->GetSlot(2)->GetPictureId(), 5501);
    // A different picture put in by hand as a marker: if the second press redid the demo, 5501
    // would be back.
    demo->GetSlot(1)->SetPicture(5502, 0);
    demo->GetButton(2)->Action(0);
    EXPECT_EQ(demo->GetSlot(1)->GetPictureId(), 5502) << "the demo shown is not redone";
    EXPECT_EQ(demo->GetPlayedCount(), 2);
}

} // namespace
