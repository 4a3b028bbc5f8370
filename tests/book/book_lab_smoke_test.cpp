// The book and the help panel on the shipped content, reached from the light
// lab as a child reaches them: the lab's book button, a contents line, the
// page buttons, the exit back to the lab; the help button's panel and a
// click beside it.

#include "../labs/rovar/lab_loop_fixture.h"

#include "book/FBButtons.h"
#include "book/FBModule.h"
#include "book/FBNotesFrame.h"
#include "book/FBScrollTOCList.h"
#include "book/FBook.h"
#include "book/FQuick.h"
#include "engine/media/CCorIcon.h"
#include "engine/runtime/ScanApi.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The lab's loop with the book beside it, reached as the program reaches it.
class BookFromLabTest : public labtest::LabLoopTest
{
protected:
    BookFromLabTest()
    {
        app.tables[5] = BookModuleJumpTable;
        LabNeighbours neighbours;
        neighbours.enterBook = [] {
            g_BookSection = 4;
            g_BookPage = 1;
            PushModule(5);
        };
        neighbours.showQuickPanel = [](int16_t content) {
            ShowQuickPanel(content, QuickPanelClosed);
        };
        SetLabNeighbours(neighbours);
    }
    ~BookFromLabTest() override
    {
        SetLabNeighbours(LabNeighbours{});
        if (app.GetCurrentModule() == 5)
            PopModule();
    }
    static CPoint16 Middle(EVisualItem* item, CPoint16 size)
    {
        const CPoint16 at = item->GetPosition();
        return CPoint16(int16_t(at.x + size.x / 2), int16_t(at.y + size.y / 2));
    }
};

TEST_F(BookFromLabTest, TheBookOpensFromTheLabAndItsExitReturnsThere)
{
    ASSERT_TRUE(EnterLab()) << LabEntryError();

    Click(g_LabTableScreen->GetButton(TableButton::Book)->GetCentre());
    Turns(30);
    ASSERT_EQ(app.GetCurrentModule(), 5);
    FBModule* book = GetBookScreen();
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(g_BookSection, kBookRovarSection);
    ASSERT_NE(book->GetNotesFrame()->GetContentsList(), nullptr);

    // The next-page button, then the exit.
    Click(Middle(book->GetNextButton(), CPoint16(22, 19)));
    EXPECT_EQ(g_BookPage, 2);
    Click(Middle(book->GetExitButton(), CPoint16(70, 38)));
    Turns(60);
    EXPECT_EQ(app.GetCurrentModule(), 4);
    EXPECT_EQ(GetBookScreen(), nullptr);

    // The help button's panel; a click beside it closes it.
    Click(g_LabTableScreen->GetButton(TableButton::Help)->GetCentre());
    Turns(10);
    ASSERT_NE(GetQuickDialog(), nullptr);
    EXPECT_EQ(GetQuickDialog()->GetBackground()->GetOrigin(), CPoint16(332, 260));
    Click(CPoint16(100, 100));
    Turns(60);
    EXPECT_EQ(GetQuickDialog(), nullptr);
}

TEST_F(BookFromLabTest, TheLabsBackIconComesBackWhenTheHelpPanelCloses)
{
    ASSERT_TRUE(EnterLab()) << LabEntryError();
    CCorIcon* icon = app.GetControlBarIcon();
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(icon->IsShown());
    struct Way
    {
        const char* what;
        std::function<CPoint16()> where;
    };
    const Way ways[] = {
        {"a click beside the panel", [] { return CPoint16(100, 100); }},
        {"the panel's close button",
         [] {
             FQuickBtn* close = GetQuickDialog()->GetCloseButton();
             const CPoint16 at = close->GetPosition();
             return CPoint16(int16_t(at.x + 12), int16_t(at.y + 20));
         }},
    };
    for (const Way& way : ways) {
        Click(g_LabTableScreen->GetButton(TableButton::Help)->GetCentre());
        Turns(10);
        ASSERT_NE(GetQuickDialog(), nullptr) << way.what;
        Click(way.where());
        Turns(60);
        ASSERT_EQ(GetQuickDialog(), nullptr) << way.what;
        EXPECT_TRUE(icon->IsShown()) << way.what;
    }
}

// With scanning allowed the book is entered with scanning on; it offers
// nothing to highlight, so the pointer shows and its buttons take clicks.
TEST_F(BookFromLabTest, WithScanningAllowedTheBookStillTakesTheMouse)
{
    AllowScanning();
    ASSERT_TRUE(EnterLab()) << LabEntryError();
    const int shown = headless.cursor.ShowCount();
    Click(g_LabTableScreen->GetButton(TableButton::Book)->GetCentre());
    Turns(30);
    ASSERT_EQ(app.GetCurrentModule(), 5);
    FBModule* book = GetBookScreen();
    ASSERT_NE(book, nullptr);
    EXPECT_TRUE(IsScanningOn());
    EXPECT_EQ(headless.cursor.ShowCount(), shown) << "the pointer shows";
    Click(Middle(book->GetNextButton(), CPoint16(22, 19)));
    EXPECT_EQ(g_BookPage, 2);
    Click(Middle(book->GetExitButton(), CPoint16(70, 38)));
    Turns(60);
    EXPECT_EQ(app.GetCurrentModule(), 4);
    EXPECT_EQ(headless.cursor.ShowCount(), shown);
}

} // namespace
