// The notes mode of the book's text half: the keys edit the page text at a
// caret, and the text is kept as the section's notes in the book's
// saved-work file. Nothing in the book turns the mode on; the tests do.

#include "BookFixture.h"

#include "book/FBButtons.h"
#include "book/FBNotesFrame.h"
#include "book/FBTextScrollbar.h"
#include "engine/runtime/CResFile.h"
#include "framework/EAnimation.h"
#include "framework/EGraphicText.h"

#include <string>

namespace {

using booktest::BookScreenTest;

// These are Windows virtual-key codes, not characters: 190 is the full stop key, while Left and
// Right are 37 and 39.
constexpr int16_t kEnter = 13;
constexpr int16_t kSpace = 32;
constexpr int16_t kBackspace = 8;
constexpr int16_t kDelete = 46;
constexpr int16_t kLeft = 37;
constexpr int16_t kRight = 39;
constexpr int16_t kFullStop = 190;

// Joins n lines of "A" with newlines between them and none at the end, so the line count equals n:
// Lines(3) gives "A\nA\nA", five characters.
std::string Lines(int n)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += i == 0 ? "A" : "\nA";
    return text;
}

// The helpers work on the open book screen, so a test calls EnterFromLab before using them.
class BookNotesTest : public BookScreenTest
{
protected:
    // Page 2 of the current section in notes mode, its text replaced.
    FBNotesFrame* StartNotes(const std::string& text = "")
    {
        // The global page number is set along with the GoToPage call, so both name page 2.
        g_BookPage = 2;
        EXPECT_TRUE(Screen()->GoToPage(2));
        FBNotesFrame* notes = Screen()->GetNotesFrame();
        // The mode goes on after the page is shown, and the page's own text is then overwritten.
        // The text box is fitted to the new text before the caret is put at its start.
        notes->SetNotesMode(1);
        notes->GetTextItem()->SetText(text.c_str());
        notes->FitTextBox();
        notes->SetCaret(0);
        notes->UpdateCaret();
        return notes;
    }

    // Characters go in as key codes, which match ASCII for capitals and digits alone. A lower-case
    // 'p' would arrive as 112, the F1 key, and insert nothing. A line break has to be sent
    // separately as kEnter.
    void Type(const std::string& keys)
    {
        for (char c : keys)
            Screen()->KeyDown(c == ' ' ? kSpace : c == '.' ? kFullStop : int16_t(c), 0);
    }

    std::string Shown() { return Screen()->GetNotesFrame()->GetTextItem()->GetText().GetBuffer(); }

    // The notes record of the saved-work file, or "(none)".
    std::string Stored(int16_t id)
    {
        // The file is opened afresh on every call, so the result is what was stored, not what the
        // screen holds. A file that does not open and a missing record both give "(none)"; an
        // empty record gives "".
        CResFile file(5000, nullptr, 1, 0, 1);
        if (!file.IsFileOpen() || !file.HasResource(kResTypePageText, id))
            return "(none)";
        std::string bytes(size_t(file.GetResourceSize(file.GetResource(kResTypePageText, id))),
                          '\0');
        if (!bytes.empty())
            file.ReadResource(bytes.data(), int32_t(bytes.size()), kResTypePageText, id);
        return bytes;
    }
};

TEST_F(BookNotesTest, KeysEditTheTextAtTheCaretInsteadOfTurningPages)
{
    EnterFromLab();
    ASSERT_NE(Screen(), nullptr);
    FBNotesFrame* notes = StartNotes();
    Type("HI 1.");
    Screen()->KeyDown(kEnter, 0);
    Type("B");
    EXPECT_EQ(Shown(), "HI 1.\nB");
    // The line break counts as one character: five for "HI 1.", one for Enter and one for "B" make
    // 7.
    EXPECT_EQ(notes->GetCaret(), 7);

    struct Step
    {
        int16_t key;
        const char* text;
        int16_t caret;
    };
    // The steps build on one another. From 7, two Lefts reach 5, just before the line break;
    // Backspace takes the full stop and Delete then takes the break, joining the lines. Right and
    // Delete at the end change nothing, and neither do the codes 16, 112 and 255.
    const Step steps[] = {
        {kLeft, "HI 1.\nB", 6}, {kLeft, "HI 1.\nB", 5},  {kBackspace, "HI 1\nB", 4},
        {kDelete, "HI 1B", 4},  {kRight, "HI 1B", 5},    {kRight, "HI 1B", 5},
        {16, "HI 1B", 5},       {112, "HI 1B", 5},       {255, "HI 1B", 5},
        {kDelete, "HI 1B", 5},  {kBackspace, "HI 1", 4}, {'7', "HI 17", 5},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        Screen()->KeyDown(s.key, 0);
        EXPECT_EQ(Shown(), s.text);
        EXPECT_EQ(notes->GetCaret(), s.caret);
    }
    // None of the keys turned a page or went back.
    EXPECT_EQ(g_BookPage, 2);
    EXPECT_EQ(Screen()->GetShownPage(), 2);
    EXPECT_EQ(Screen()->GetHistoryCount(), 0);
    Screen()->KeyDown(kLeft, 0);
    Screen()->KeyDown(kLeft, 0);
    EXPECT_EQ(notes->GetCaret(), 3);
    // The caret stands at 3, so three presses remove "HI " and the last two find nothing before
    // it.
    for (int i = 0; i < 5; ++i)
        Screen()->KeyDown(kBackspace, 0);
    EXPECT_EQ(Shown(), "17") << "Backspace at the start deletes nothing";
    EXPECT_EQ(notes->GetCaret(), 0);
}

TEST_F(BookNotesTest, TheCaretPictureFollowsTheCaretAndTheScrolledText)
{
    EnterFromLab();
    ASSERT_NE(Screen(), nullptr);
    FBNotesFrame* notes = StartNotes();
    EAnimation* caret = notes->GetCaretPicture();
    ASSERT_NE(caret, nullptr);
    EXPECT_FALSE(caret->IsVisible()) << "no operation of the book shows it";
    EXPECT_EQ(caret->GetPosition(), CPoint16(63, 85));
    Type("A");
    // The width of a letter depends on the font, so the test asks for a move to the right rather
    // than a fixed distance.
    const CPoint16 one = caret->GetPosition();
    Type("A");
    EXPECT_GT(caret->GetPosition().x, one.x);
    EXPECT_EQ(caret->GetPosition().y, 85);
    Screen()->KeyDown(kEnter, 0);
    EXPECT_EQ(caret->GetPosition(), CPoint16(63, 85 + 14)) << "the start of the next line";
    Screen()->KeyDown(kLeft, 0);
    EXPECT_EQ(caret->GetPosition().y, 85);

    // A scroll step takes the caret with the text.
    notes = StartNotes(Lines(60));
    FBTextScrollbar* bar = notes->GetScrollbar();
    ASSERT_NE(bar, nullptr);
    // Position 2 is the start of the second line, after "A" and its line break. The picture taken
    // from the first StartNotes is still used here, so the frame has to keep the same one when the
    // page is shown again.
    notes->SetCaret(2);
    notes->UpdateCaret();
    const CPoint16 before = caret->GetPosition();
    bar->LineForward();
    EXPECT_EQ(caret->GetPosition(), CPoint16(before.x, int16_t(before.y - 14)));
    bar->PageForward();
    EXPECT_EQ(bar->GetTopLine(), 10) << "the notes window is 50 lines";
    EXPECT_EQ(caret->GetPosition(), CPoint16(before.x, int16_t(before.y - 10 * 14)));
}

TEST_F(BookNotesTest, EnterStopsAtFiftyLinesAndOtherCharactersAtFiftyOne)
{
    EnterFromLab();
    ASSERT_NE(Screen(), nullptr);
    struct Case
    {
        int lines;
        int16_t key;
        bool inserted;
    };
    // The line counts are those before the key. SetText puts in the 51 lines directly, past the
    // limits that the keys obey.
    const Case cases[] = {
        {49, kEnter, true}, {50, kEnter, false}, {50, 'A', true},
        {50, kSpace, true}, {51, 'A', false},    {51, kFullStop, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + " lines, key " + std::to_string(c.key));
        FBNotesFrame* notes = StartNotes(Lines(c.lines));
        ASSERT_EQ(notes->GetTextItem()->GetLineCount(), c.lines);
        const size_t before = Shown().size();
        Screen()->KeyDown(c.key, 0);
        EXPECT_EQ(Shown().size(), before + (c.inserted ? 1 : 0));
    }
}

TEST_F(BookNotesTest, NotesStayShortEnoughToEditAndToStore)
{
    EnterFromLab();
    ASSERT_NE(Screen(), nullptr);
    // Spaces are narrow: 1999 of them take fewer lines than the limit.
    FBNotesFrame* notes = StartNotes(std::string(1999, ' '));
    // Staying below 50 lines makes sure the refusal that follows comes from the length and not
    // from the line limit.
    ASSERT_LT(notes->GetTextItem()->GetLineCount(), 50);
    notes->SetCaret(1999);
    Type("A");
    EXPECT_EQ(Shown().size(), 1999u) << "a 2000th character would lock every key";
    Screen()->KeyDown(kBackspace, 0);
    EXPECT_EQ(Shown().size(), 1998u);
    // There is room for one more character: "A" brings the text to 1999 and "B" is refused.
    Type("AB");
    EXPECT_EQ(Shown().size(), 1999u);
    ASSERT_TRUE(notes->SaveNotes(0, 0));
    EXPECT_EQ(Stored(50).size(), 1999u);
}

TEST_F(BookNotesTest, NotesModeTurnsThePageBackAndContentsButtonsOff)
{
    EnterFromLab();
    ASSERT_NE(Screen(), nullptr);
    // Two steps forward leave pages to go back to, so the Back button has a reason to be on when
    // the mode is off.
    Screen()->PageStepAction(1, false);
    Screen()->PageStepAction(1, false);
    FBNotesFrame* notes = Screen()->GetNotesFrame();
    notes->SetNotesMode(1);
    notes->UpdateContentsButton();
    Screen()->UpdatePageButtons();
    Screen()->UpdateBackButton();
    EXPECT_TRUE(Screen()->GetNextButton()->IsDisabled());
    EXPECT_TRUE(Screen()->GetPrevButton()->IsDisabled());
    EXPECT_TRUE(Screen()->GetBackButton()->IsDisabled());
    EXPECT_TRUE(notes->GetContentsButton()->IsDisabled());
    notes->SetNotesMode(0);
    notes->UpdateContentsButton();
    Screen()->UpdatePageButtons();
    Screen()->UpdateBackButton();
    // The same page with the mode off has these buttons on, which shows that the mode had disabled
    // them.
    EXPECT_FALSE(Screen()->GetNextButton()->IsDisabled());
    EXPECT_FALSE(Screen()->GetBackButton()->IsDisabled());
    EXPECT_FALSE(notes->GetContentsButton()->IsDisabled());
}

TEST_F(BookNotesTest, TypedNotesAreSavedAsTheSectionsNotesOnATabClickAndOnTheExit)
{
    EnterFromLab();
    ASSERT_NE(Screen(), nullptr);
    // Typed in one section, saved by the tab that leaves it.
    struct Case
    {
        int16_t section;
        const char* typed;
        int16_t next;
        int16_t record;
    };
    // Each tab leads to the section of the next case, which the check at the top of the loop
    // relies on. The records run from 50 to 52 in the same order.
    const Case cases[] = {
        {kBookRovarSection, "LIGHT 1", kBookElecSection, 50},
        {kBookElecSection, "WIRES", kBookSoundSection, 51},
        {kBookSoundSection, "DRUM.", kBookTitleSection, 52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        ASSERT_EQ(g_BookSection, c.section);
        StartNotes();
        Type(c.typed);
        Screen()->SectionTabAction(c.next);
        EXPECT_EQ(Stored(c.record), c.typed);
    }
    // A second visit to the light section: the exit saves over the notes.
    Screen()->SectionTabAction(kBookRovarSection);
    // StartNotes empties the text first, so "NEW" replaces "LIGHT 1" in record 50 instead of being
    // added to it.
    StartNotes();
    Type("NEW");
    Click([this] { Screen()->ExitAction(); });
    RunTicks(3);
    EXPECT_EQ(app.GetCurrentModule(), 4);
    EXPECT_EQ(Stored(50), "NEW");
    EXPECT_EQ(Stored(51), "WIRES") << "each section keeps its own";
}

TEST_F(BookNotesTest, PageModeSavesNothing)
{
    EnterFromLab();
    ASSERT_NE(Screen(), nullptr);
    g_BookPage = 2;
    ASSERT_TRUE(Screen()->GoToPage(2));
    // Both ways out are tried in page mode: the tab leaves the light section, record 50, and the
    // exit leaves the next one, record 51.
    Screen()->SectionTabAction(kBookElecSection);
    Click([this] { Screen()->ExitAction(); });
    RunTicks(3);
    EXPECT_EQ(Stored(50), "(none)");
    EXPECT_EQ(Stored(51), "(none)");
}

} // namespace
