// The book on the real engine: entered from the lab's module by a module
// push and left back to it, with a small book of our own in block 5.

#include "book/BookFormat.h"
#include "book/FBModule.h"
#include "book/FBNotesFrame.h"
#include "book/FBook.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/EObjectCORE.h"
#include "support/engine_app.h"

#include <gtest/gtest.h>

namespace {

using kvtest::SolidSprite;

std::vector<uint8_t> Record(uint16_t kind, uint16_t textId)
{
    FBPageRecord r;
    r.kind = kind;
    r.textId = textId;
    return EncodePageRecord(r);
}

std::vector<uint8_t> Text(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

class BookScreenTest : public kvtest::EngineAppTest
{
protected:
    // Every page of every section has a record and a text, except the
    // light section's page 5 (cut short) and page 6 (missing).
    void SetUp() override
    {
        for (int16_t section : {kBookElecSection, kBookSoundSection, kBookRovarSection}) {
            const int base = BookSectionBase(section);
            AddItem(5, "PAL", base, screentest::Palette());
            AddItem(5, "SPR", base, SolidSprite(kvtest::kScreenW, kvtest::kScreenH, 30 + section));
            for (int page = 1; page <= BookPageCount(section); ++page) {
                const int textId = base + 200 + page;
                std::vector<uint8_t> record = Record(page == 1 ? 1 : 2, uint16_t(textId));
                if (section == kBookRovarSection && page == 5)
                    record.resize(kPageRecordSize - 1);
                if (!(section == kBookRovarSection && page == 6))
                    AddItem(5, "FBP", base + page, record);
                AddItem(5, "CST", textId,
                        Text("??Page " + std::to_string(page) + ">Words <#5301,2>here."));
            }
        }
        Start();
        app.tables[4] = ModuleJumpTable{};
        app.tables[5] = BookModuleJumpTable;
        app.EnterModule(4, 1);
        ASSERT_EQ(app.GetCurrentModule(), 4);
    }

    // What the lab's book button does.
    void EnterFromLab()
    {
        g_BookSection = kBookRovarSection;
        g_BookPage = 1;
        PushModule(int16_t(kBookModule));
        RunTicks(2);
    }

    FBModule* Screen() { return GetBookScreen(); }

    // A button's action, with the transitions the framework carries out
    // after the click that ran it.
    template <class F> void Click(F action)
    {
        action();
        if (EObjectCORE* module = GetCurrentModule())
            module->RunDeferredTransitions();
    }
};

TEST_F(BookScreenTest, EntersFromTheLabOnLightsContentsPageAndLeavesBackToIt)
{
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        EnterFromLab();
        ASSERT_EQ(app.GetCurrentModule(), kBookModule);
        ASSERT_NE(Screen(), nullptr);
        EXPECT_EQ(g_BookSection, kBookRovarSection);
        EXPECT_EQ(Screen()->GetShownPage(), 1);
        ASSERT_NE(Screen()->GetPageRecord(), nullptr);
        EXPECT_TRUE(Screen()->GetPageRecord()->IsContents());
        EXPECT_EQ(Work(600, 20), 30 + kBookRovarSection) << "the light section's background";
        // A page change, then the exit.
        Screen()->PageStepAction(1, false);
        EXPECT_EQ(g_BookPage, 2);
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
        g_BookPage = last;
        ASSERT_TRUE(Screen()->GoToPage(last));
        EXPECT_FALSE(Screen()->CanGoNext());
        EXPECT_TRUE(Screen()->CanGoPrevious());
        Screen()->KeyDown(39, 0); // Right on the last page does nothing
        EXPECT_EQ(g_BookPage, last);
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
    for (int16_t page : {5, 6, 0, -3, 22, 5101}) {
        SCOPED_TRACE(page);
        g_BookPage = page;
        EXPECT_FALSE(Screen()->GoToPage(page));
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

    Screen()->BackAction(false);
    EXPECT_EQ(g_BookSection, kBookElecSection);
    Screen()->BackAction(false);
    EXPECT_EQ(g_BookSection, kBookRovarSection);
    EXPECT_EQ(Screen()->GetShownPage(), 7);
    EXPECT_EQ(Screen()->GetNotesFrame()->GetPageText().title, "Page 7");
}

TEST_F(BookScreenTest, LeavingANestedBookRestoresTheEntrySection)
{
    EnterFromLab();
    ASSERT_NE(Screen(), nullptr);
    Screen()->SectionTabAction(kBookSoundSection);
    EXPECT_EQ(g_BookSection, kBookSoundSection);
    Click([this] { Screen()->ExitAction(); });
    RunTicks(3);
    EXPECT_EQ(app.GetCurrentModule(), 4);
    EXPECT_EQ(g_BookSection, kBookRovarSection);
}

} // namespace
