// The contents list of a section's first page.

#include "BookFixture.h"

#include "book/FBNotesFrame.h"
#include "book/FBScrollTOCList.h"

namespace {

using booktest::BookScreenTest;

std::vector<uint8_t> Strings(const std::vector<std::string>& lines)
{
    std::vector<uint8_t> item{uint8_t(lines.size()), 0};
    for (const std::string& line : lines) {
        item.insert(item.end(), line.begin(), line.end());
        item.push_back(0);
    }
    return item;
}

class ContentsTest : public BookScreenTest
{
protected:
    void AddMore() override
    {
        // Four lines, but the table names pages for three of them.
        AddItem(5, "IST", 5401, Strings({"Echoes", "Pitch", "Loudness", "Extra"}));
        AddItem(5, "IN#", 5401, kvtest::Words({3, 5, 9, 2}));
    }
    void Choose(int16_t line)
    {
        Screen()->GetNotesFrame()->GetContentsList()->SelectionChanged(line);
        GetCurrentModule()->RunDeferredTransitions();
    }
};

TEST_F(ContentsTest, AChoiceGoesToItsTablesPageAndCanBeUndone)
{
    EnterFromLab();
    ASSERT_NE(Screen(), nullptr);
    Screen()->SectionTabAction(kBookSoundSection);
    FBNotesFrame* notes = Screen()->GetNotesFrame();
    ASSERT_NE(notes->GetContentsList(), nullptr);
    EXPECT_EQ(notes->GetContentsList()->GetLineCount(), 4);
    const int16_t pushed = Screen()->GetHistoryCount();

    Choose(0);
    EXPECT_EQ(g_BookPage, 5);
    EXPECT_EQ(Screen()->GetShownPage(), 5);
    EXPECT_EQ(Screen()->GetNotesFrame()->GetContentsList(), nullptr) << "a text page has none";
    EXPECT_EQ(Screen()->GetHistoryCount(), pushed + 1);
    EXPECT_EQ(Screen()->GetHistoryPage(pushed), 1) << "the contents page was pushed";

    Screen()->BackAction(false);
    ASSERT_NE(Screen()->GetNotesFrame()->GetContentsList(), nullptr);
    Choose(3); // the table has no page for the fourth line
    EXPECT_EQ(Screen()->GetShownPage(), 1);
    EXPECT_EQ(FBScrollTOCList::PageForLine(kBookSoundSection, 2), 2);
    EXPECT_EQ(FBScrollTOCList::PageForLine(kBookSoundSection, -1), 0);
    EXPECT_EQ(FBScrollTOCList::PageForLine(kBookElecSection, 0), 0) << "no table";
}

// The page change waits for the end of the click; a list that has gone by
// then, with the section it listed, takes its choice with it.
TEST_F(ContentsTest, AChoiceWhoseListHasGoneChangesNoPage)
{
    EnterFromLab();
    ASSERT_NE(Screen(), nullptr);
    Screen()->SectionTabAction(kBookSoundSection);
    ASSERT_NE(Screen()->GetNotesFrame()->GetContentsList(), nullptr);
    Screen()->GetNotesFrame()->GetContentsList()->SelectionChanged(0);
    Screen()->SectionTabAction(kBookElecSection);
    const int16_t pushed = Screen()->GetHistoryCount();
    GetCurrentModule()->RunDeferredTransitions();
    EXPECT_EQ(g_BookSection, kBookElecSection);
    EXPECT_EQ(g_BookPage, 1);
    EXPECT_EQ(Screen()->GetShownPage(), 1);
    EXPECT_EQ(Screen()->GetHistoryCount(), pushed) << "nothing was pushed";
}

} // namespace
