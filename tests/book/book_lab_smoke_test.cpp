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
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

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

// A network installation: the resource files lie in the network folder's
// Zudur folder, and the program folder, shared and read-only, holds the
// program's other files but none of them. The copies go to the user's cache
// folder and are opened there.
class NetworkInstallTest : public BookFromLabTest
{
protected:
    NetworkInstallTest()
    {
        namespace fs = std::filesystem;
        fs::create_directories(server / "Zudur");
        fs::create_directories(program);
        for (const auto& entry : fs::directory_iterator(KV_DATA_DIR)) {
            if (!entry.is_regular_file())
                continue;
            fs::copy_file(entry.path(), server / "Zudur" / entry.path().filename());
            if (entry.path().extension() != ".res")
                fs::copy_file(entry.path(), program / entry.path().filename());
        }
        SetProgramWritable(false);
        if (const char* was = std::getenv("XDG_CACHE_HOME"))
            m_cacheWas = was;
        setenv("XDG_CACHE_HOME", (dir.path() / "cache").c_str(), 1);
        platform::WriteProfileValue("ORVANE.INI", app.GetTitle(), "Resource Path", server.string());
        platform::WriteProfileValue("ORVANE.INI", app.GetTitle(), "Network Installation", "True");
        // The path comes from the configuration, as in the program.
        app.SetResourcePath({});
        app.SetProgramDir(program.string() + "/");
        m_programBefore = Listing(program);
    }
    ~NetworkInstallTest() override
    {
        SetProgramWritable(true);
        platform::DeleteProfileSection("ORVANE.INI", app.GetTitle());
        if (m_cacheWas.empty())
            unsetenv("XDG_CACHE_HOME");
        else
            setenv("XDG_CACHE_HOME", m_cacheWas.c_str(), 1);
    }

    void SetProgramWritable(bool writable)
    {
        namespace fs = std::filesystem;
        const auto write =
            fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        std::error_code ec;
        fs::permissions(program, write, writable ? fs::perm_options::add : fs::perm_options::remove,
                        ec);
    }
    // Every file below the folder with its size.
    static std::map<std::string, uintmax_t> Listing(const std::filesystem::path& folder)
    {
        std::map<std::string, uintmax_t> files;
        std::error_code ec;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
            files[std::filesystem::relative(entry.path(), folder).string()] =
                entry.is_regular_file() ? entry.file_size() : 0;
        return files;
    }
    // The names in the cache folder; a copy under way would show here too.
    std::set<std::string> Copies() const
    {
        std::set<std::string> names;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(cache, ec))
            names.insert(entry.path().filename().string());
        return names;
    }
    bool ProgramUntouched() const { return Listing(program) == m_programBefore; }
    // Home, then the lab, with the parts' pointer taking the test's input.
    bool StartAndEnterLab()
    {
        app.InitCore();
        if (app.GetFailureStatus() != 0)
            return false;
        app.SetStartedFlag();
        app.EnterModule(1, 1);
        GoToModule(4);
        if (app.GetCurrentModule() != 4 || !g_PartsBin || !g_LabTableScreen)
            return false;
        input = std::make_unique<labtest::ArrivingInput>(GetObstaclePointer());
        SetObstaclePointer(input.get());
        Turns(30);
        return true;
    }
    void OpenTheBook()
    {
        Click(g_LabTableScreen->GetButton(TableButton::Book)->GetCentre());
        Turns(30);
    }
    void CloseTheBook()
    {
        Click(Middle(GetBookScreen()->GetExitButton(), CPoint16(70, 38)));
        Turns(60);
    }

    std::filesystem::path server = dir.path() / "server";
    std::filesystem::path program = dir.path() / "program";
    std::filesystem::path cache = dir.path() / "cache" / "KvRovar";
    platform::ScriptedMessageBox& box = headless.messageBox;

private:
    std::string m_cacheWas;
    std::map<std::string, uintmax_t> m_programBefore;
};

TEST_F(NetworkInstallTest, TheLabAndTheBookRunOnCopiesInTheUsersCache)
{
    using Names = std::set<std::string>;
    ASSERT_TRUE(StartAndEnterLab()) << LabEntryError();
    EXPECT_TRUE(app.IsNetworkInstallation());
    EXPECT_EQ(app.GetResourcePath(), cache.string() + "/");
    EXPECT_EQ(Copies(), (Names{"Zudur0.res", "Zudur1.res", "Zudur4.res"}));
    EXPECT_EQ(std::filesystem::file_size(cache / "Zudur4.res"),
              std::filesystem::file_size(server / "Zudur" / "Zudur4.res"));

    // A part goes onto the table: the lab works on its copy.
    int16_t h = 0, v = 0;
    GetAnimLocation(g_PartsBin->GetDrawerAnim(2), &h, &v);
    Click(CPoint16(int16_t(h + 20), int16_t(v + 10)));
    Turns(60);
    ASSERT_NE(BinItem(0), nullptr);
    Drag(Centre(BinItem(0)->GetBounds()), CPoint16(300, 300));
    EXPECT_EQ(g_LabTableScreen->GetObjects().size(), 1u);

    // The book's copy takes the place of the lab's, and the lab's comes back
    // when the book is left.
    OpenTheBook();
    ASSERT_EQ(app.GetCurrentModule(), 5);
    ASSERT_NE(GetBookScreen(), nullptr);
    EXPECT_EQ(Copies(), (Names{"Zudur0.res", "Zudur1.res", "Zudur5.res"}));
    Click(Middle(GetBookScreen()->GetNextButton(), CPoint16(22, 19)));
    EXPECT_EQ(g_BookPage, 2);
    CloseTheBook();
    ASSERT_EQ(app.GetCurrentModule(), 4);
    EXPECT_EQ(g_LabTableScreen->GetObjects().size(), 1u) << "the lab is back as it was";
    EXPECT_EQ(Copies(), (Names{"Zudur0.res", "Zudur1.res", "Zudur4.res"}));

    EXPECT_TRUE(box.Log().empty()) << box.Log().front().text;
    EXPECT_TRUE(ProgramUntouched());
    GoToModule(1);
    app.ShutdownCore();
    EXPECT_TRUE(Copies().empty()) << "the copies go at the end";
}

// The network folder goes away (or never was there): each copy that can no
// longer be made is told, naming the file, and ends the program with a
// failure before the module is shown.
TEST_F(NetworkInstallTest, AMissingNetworkFolderIsToldAndEndsTheProgram)
{
    namespace fs = std::filesystem;
    enum class Gone { BeforeTheLab, InTheBook, AtStart };
    struct Case
    {
        const char* what;
        Gone gone;
        const char* file;
        int module; // the module current afterwards
    } cases[] = {
        {"before the lab is entered", Gone::BeforeTheLab, "Zudur4.res", 4},
        {"while the book is open", Gone::InTheBook, "Zudur4.res", 4},
        {"at the start", Gone::AtStart, "Zudur0.res", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!fs::exists(server / "Zudur")) {
            fs::create_directories(server / "Zudur");
            for (const auto& entry : fs::directory_iterator(KV_DATA_DIR))
                if (entry.path().extension() == ".res")
                    fs::copy_file(entry.path(), server / "Zudur" / entry.path().filename());
        }
        box.Clear();
        app.quits = 0;
        app.SetResourcePath({}); // read from the configuration again
        switch (c.gone) {
        case Gone::BeforeTheLab:
            app.InitCore();
            app.SetStartedFlag();
            app.EnterModule(1, 1);
            fs::remove_all(server);
            GoToModule(4);
            EXPECT_EQ(g_PartsBin, nullptr) << "the lab was not entered";
            break;
        case Gone::InTheBook:
            ASSERT_TRUE(StartAndEnterLab()) << LabEntryError();
            OpenTheBook();
            ASSERT_EQ(app.GetCurrentModule(), 5);
            fs::remove_all(server);
            CloseTheBook();
            break;
        case Gone::AtStart:
            fs::remove_all(server);
            app.InitCore();
            EXPECT_TRUE(app.IsRedrawOff()) << "nothing is shown";
            break;
        }

        EXPECT_EQ(app.quits, 1);
        EXPECT_EQ(app.GetFailureStatus(), 1);
        ASSERT_EQ(box.Log().size(), 1u) << box.Log().back().text;
        const std::string source = (server / "Zudur" / c.file).string();
        const std::string& text = box.Log()[0].text;
        EXPECT_EQ(text.rfind("The resource file status could not be retrieved.\n" + source +
                                 "\nError :\n",
                             0),
                  0u)
            << text;
        EXPECT_GT(text.size(), text.rfind('\n') + 1) << "the system's reason follows";
        EXPECT_EQ(box.Log()[0].style, platform::MB_OK | platform::MB_ICONSTOP);
        EXPECT_EQ(app.GetCurrentModule(), c.module);
        EXPECT_TRUE(ProgramUntouched());
        if (app.IsStarted()) {
            if (g_PartsBin)
                GoToModule(1);
            app.ShutdownCore();
        }
        app.ReleaseStartupObjects();
        EXPECT_TRUE(Copies().empty()) << "no copy is left";
    }
}

} // namespace
