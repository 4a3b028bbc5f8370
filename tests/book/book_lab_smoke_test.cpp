// The book and the help panel on the shipped content, reached from the light
// lab as a child reaches them: the lab's book button, a contents line, the
// page buttons, the exit back to the lab; the help button's panel and a
// click beside it.

#include "support/engine_app.h"

#include "book/FBButtons.h"
#include "book/FBModule.h"
#include "book/FBNotesFrame.h"
#include "book/FBScrollTOCList.h"
#include "book/FBook.h"
#include "book/FQuick.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/CCoreBtn.h"
#include "labs/rovar/LabModule.h"
#include "labs/rovar/screen/UserTableWizard.h"

#include <gtest/gtest.h>

namespace {

using Button = platform::NullEventQueue::Button;

class RunningClock final : public platform::Clock
{
public:
    uint32_t Milliseconds() override { return m_now += 1; }
    void Sleep(uint32_t ms) override { m_now += ms; }

private:
    uint32_t m_now = 1000;
};

class BookFromLabTest : public ::testing::Test
{
protected:
    BookFromLabTest() : m_clock(clock)
    {
        ResetCoreGlobals();
        app.SetResourcePath(std::string(KV_DATA_DIR) + "/");
        app.SetProgramDir(dir.str() + "/");
        for (int module : {1, 2, 3})
            app.tables[module] = ModuleJumpTable{};
        app.tables[4] = LabModuleJumpTable;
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
        if (app.GetCurrentModule() == 4)
            GoToModule(1);
        app.ShutdownCore();
        ResetCoreGlobals();
    }
    void Turns(uint32_t ticks)
    {
        const uint32_t start = TickCount();
        do {
            platform::Message m;
            while (queue.Peek(m, platform::kAnyWindow, 0, 0xFFFFFFFF, platform::PM_REMOVE))
                if (m.message == platform::WM_LBUTTONDOWN)
                    app.HandleMouseDown(
                        CPoint32{int16_t(m.lParam & 0xFFFF), int16_t(m.lParam >> 16)});
            app.IdleTask();
        } while (TickCount() - start < ticks);
    }
    void Click(CPoint16 p)
    {
        queue.InjectMouseMove(p.x, p.y);
        Turns(2);
        queue.InjectMouseDown(Button::Left, p.x, p.y);
        queue.InjectMouseUp(Button::Left, p.x, p.y);
        Turns(20);
    }
    static CPoint16 Middle(EVisualItem* item, CPoint16 size)
    {
        const CPoint16 at = item->GetPosition();
        return CPoint16(int16_t(at.x + size.x / 2), int16_t(at.y + size.y / 2));
    }

    RunningClock clock;
    platform::HeadlessServices headless{kvtest::kScreenW, kvtest::kScreenH};
    platform::NullEventQueue& queue = headless.events;
    kvtest::TempDir dir;

private:
    platform::ScopedClock m_clock;

protected:
    kvtest::HeadlessApp app;
};

TEST_F(BookFromLabTest, TheBookOpensFromTheLabAndItsExitReturnsThere)
{
    ASSERT_TRUE(app.OpenResourceFile(0, 0));
    app.InitCore();
    app.SetStartedFlag();
    app.EnterModule(1, 1);
    GoToModule(4);
    ASSERT_EQ(app.GetCurrentModule(), 4) << LabEntryError();
    ASSERT_NE(g_LabTableScreen, nullptr);
    Turns(30);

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

} // namespace
