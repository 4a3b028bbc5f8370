// The book and the help panel on the shipped content, reached from the light
// lab as a child reaches them: the lab's book button, a contents line, the
// page buttons, the scroll keys, the print button, the exit back to the
// lab; the help button's panel and a click beside it.

#include "../labs/rovar/lab_loop_fixture.h"

#include "book/FBButtons.h"
#include "book/FBDemoFrame.h"
#include "book/FBModule.h"
#include "book/FBNotesFrame.h"
#include "book/FBScrollTOCList.h"
#include "book/FBTextScrollbar.h"
#include "book/FBook.h"
#include "book/FQuick.h"
#include "engine/media/CCorIcon.h"
#include "engine/runtime/CoreExceptions.h"
#include "engine/runtime/ScanApi.h"
#include "framework/EGraphicText.h"
#include "labs/rovar/slots/OpenScroll.h"
#include "platform/events.h"
#include "platform/null/null_print.h"
#include "platform/profile.h"
#include "platform/services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace {

// The section the lab's book button opens in these tests; the lab itself
// opens light.
int16_t s_entrySection = 4;

// The lab's loop with the book beside it, reached as the program reaches it.
class BookFromLabTest : public labtest::LabLoopTest
{
protected:
    BookFromLabTest()
    {
        app.tables[5] = BookModuleJumpTable;
        LabNeighbours neighbours;
        neighbours.enterBook = [] {
            g_BookSection = s_entrySection;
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
        s_entrySection = 4;
        SetLabNeighbours(LabNeighbours{});
        if (app.GetCurrentModule() == 5)
            PopModule();
    }
    static CPoint16 Middle(EVisualItem* item, CPoint16 size)
    {
        const CPoint16 at = item->GetPosition();
        return CPoint16(int16_t(at.x + size.x / 2), int16_t(at.y + size.y / 2));
    }
    // A key as the view hands it on: to the engine, then idle turns.
    void Key(int vk)
    {
        queue.InjectKeyDown(vk);
        queue.InjectKeyUp(vk);
        platform::Message m;
        while (queue.Peek(m, platform::kAnyWindow, 0, 0xFFFFFFFF, platform::PM_REMOVE))
            if (m.message == platform::WM_KEYDOWN)
                app.HandleKeyDown(int(m.wParam));
        Turns(5);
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

// Each page's scroll bar is laid out for that page, whatever page came
// before: on a page that fits its window no key moves the text; a longer
// one moves a line with Down and back to its top with Home.
TEST_F(BookFromLabTest, TheScrollKeysMoveOnlyTheTextThatIsLongerThanItsWindow)
{
    ASSERT_TRUE(EnterLab()) << LabEntryError();
    for (int16_t section : {kBookRovarSection, kBookElecSection, kBookSoundSection}) {
        SCOPED_TRACE("section " + std::to_string(section));
        s_entrySection = section;
        Click(g_LabTableScreen->GetButton(TableButton::Book)->GetCentre());
        Turns(30);
        ASSERT_EQ(app.GetCurrentModule(), 5);
        FBModule* book = GetBookScreen();
        ASSERT_NE(book, nullptr);
        ASSERT_EQ(g_BookSection, section);
        auto show = [book](int16_t page) {
            g_BookPage = page;
            return book->GoToPage(page);
        };
        auto text = [book] { return book->GetNotesFrame()->GetTextItem(); };
        auto bar = [book] { return book->GetNotesFrame()->GetScrollbar(); };

        int16_t longest = 2;
        int lines = 0;
        for (int16_t page = 2; page <= BookPageCount(section); ++page) {
            ASSERT_TRUE(show(page));
            if (text()->GetLineCount() > lines) {
                lines = text()->GetLineCount();
                longest = page;
            }
        }
        ASSERT_GT(lines, 18) << "a page that scrolls";

        for (int16_t page = 2; page <= BookPageCount(section); ++page) {
            SCOPED_TRACE("page " + std::to_string(page));
            // The longest page read to its end leaves the shortest thumb
            // at the far end of the track.
            ASSERT_TRUE(show(longest));
            Key(platform::VK_END);
            ASSERT_GT(bar()->GetTopLine(), 0);
            ASSERT_TRUE(show(page));
            const int n = text()->GetLineCount();
            EXPECT_EQ(bar()->GetThumbOffset(), 0);
            if (n <= 18) {
                EXPECT_EQ(bar()->GetThumbLength(), bar()->GetTrackLength());
                for (int vk :
                     {platform::VK_END, platform::VK_DOWN, platform::VK_NEXT, platform::VK_DOWN}) {
                    Key(vk);
                    EXPECT_EQ(text()->GetTextBox().GetPosition().y, 85) << "key " << vk;
                    EXPECT_EQ(bar()->GetTopLine(), 0) << "key " << vk;
                    EXPECT_TRUE(bar()->GetFirstArrow()->IsDisabled()) << "key " << vk;
                    EXPECT_TRUE(bar()->GetSecondArrow()->IsDisabled()) << "key " << vk;
                }
            } else {
                EXPECT_LT(bar()->GetThumbLength(), bar()->GetTrackLength());
                Key(platform::VK_DOWN);
                EXPECT_EQ(bar()->GetTopLine(), 1);
                EXPECT_EQ(text()->GetTextBox().GetPosition().y, 85 - 14);
                Key(platform::VK_END);
                EXPECT_EQ(text()->GetTextBox().GetPosition().y, 85 - 14 * bar()->GetTopLine());
                Key(platform::VK_HOME);
                EXPECT_EQ(bar()->GetTopLine(), 0);
                EXPECT_EQ(text()->GetTextBox().GetPosition().y, 85);
            }
        }
        Click(Middle(book->GetExitButton(), CPoint16(70, 38)));
        Turns(60);
        ASSERT_EQ(app.GetCurrentModule(), 4);
    }
}

// A page printed from the book is named after the page, and its picture
// shows no demonstration label without its button.
TEST_F(BookFromLabTest, APrintedPageTakesThePagesNameAndNoLoneLabels)
{
    platform::NullPrintService printers;
    const platform::PrinterName printer{"Office Laser", "LASER", "LPT1:"};
    printers.printers = {printer};
    printers.defaultPrinter = printer;
    const platform::ScopedServices installed(
        platform::WithService(&platform::Services::print, &printers));
    ASSERT_TRUE(EnterLab()) << LabEntryError();
    Click(g_LabTableScreen->GetButton(TableButton::Book)->GetCentre());
    Turns(30);
    FBModule* book = GetBookScreen();
    ASSERT_NE(book, nullptr);

    // The first page with labelled demonstrations.
    auto labelled = [book] {
        for (int16_t n = 1; n <= 4; ++n)
            if (!book->GetDemoFrame()->GetLabel(n)->IsEmpty())
                return true;
        return false;
    };
    int16_t page = 2;
    for (; page <= BookPageCount(kBookRovarSection); ++page) {
        g_BookPage = page;
        ASSERT_TRUE(book->GoToPage(page));
        if (labelled())
            break;
    }
    ASSERT_LE(page, BookPageCount(kBookRovarSection)) << "a page with demonstrations";
    const std::string title = book->GetNotesFrame()->GetPageText().title;
    ASSERT_FALSE(book->GetPrintButton()->IsDisabled());

    Click(Middle(book->GetPrintButton(), CPoint16(48, 37)));
    ASSERT_FALSE(printers.documents.empty());
    for (const platform::NullPrintService::Document& sheet : printers.documents) {
        EXPECT_EQ(sheet.name, title);
        ASSERT_EQ(sheet.pages.size(), 1u);
        ASSERT_FALSE(sheet.pages[0].drawings.empty());
        const platform::NullPrintService::Drawing& picture = sheet.pages[0].drawings[0];
        ASSERT_EQ(picture.width, 640);
        ASSERT_EQ(picture.height, 480);
        for (int16_t n = 1; n <= 4; ++n) {
            CRect16 r;
            book->GetDemoFrame()->GetLabel(n)->GetScreenRect(&r);
            bool plain = true;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    plain = plain && picture.PixelAt(x, y) == picture.PixelAt(r.left, r.top);
            EXPECT_TRUE(plain) << "label " << n << " printed";
        }
    }
    // The screen shows the labels again.
    EXPECT_TRUE(labelled());
    for (int16_t n = 1; n <= 4; ++n)
        EXPECT_TRUE(book->GetDemoFrame()->GetLabel(n)->IsVisible()) << n;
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

// The network folder goes while the lab runs. The book's sounds are read
// there, never copied, so opening the book asks for that file by its path,
// not for a CD; Cancel ends the program with a failure and a line on
// standard error naming the file and the folder that went.
TEST_F(NetworkInstallTest, AFileReadInANetworkFolderThatWentIsAskedForByItsPath)
{
    namespace fs = std::filesystem;
    ASSERT_TRUE(StartAndEnterLab()) << LabEntryError();
    fs::remove_all(server);
    box.Answer(platform::IDCANCEL);
    testing::internal::CaptureStderr();
    bool ended = false;
    try {
        OpenTheBook();
    } catch (const CCorExceptionBase& e) {
        ended = dynamic_cast<const CCorExceptionExit*>(&e) != nullptr;
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ended);
    EXPECT_EQ(app.GetFailureStatus(), 1);
    const std::string folder = (server / "Zudur").string();
    const std::string file = folder + "/Zudur8.res";
    ASSERT_EQ(box.Log().size(), 1u);
    const std::string& text = box.Log()[0].text;
    EXPECT_NE(text.find(file), std::string::npos) << text;
    EXPECT_EQ(text.find("CD"), std::string::npos) << text;
    EXPECT_NE(errors.find(file + " could not be opened"), std::string::npos) << errors;
    EXPECT_NE(errors.find("the folder " + folder + " is not there"), std::string::npos) << errors;
    EXPECT_TRUE(ProgramUntouched());
}

// The sample tables come with the program: without them in the program
// folder they are read in the network folder. One that is damaged there is
// told by its path; one in neither folder is told as not found, naming both.
TEST_F(NetworkInstallTest, TheSampleTablesAreReadInTheNetworkFolder)
{
    namespace fs = std::filesystem;
    SetProgramWritable(true);
    fs::remove(program / "lab4000.rsc");
    SetProgramWritable(false);
    ASSERT_TRUE(StartAndEnterLab()) << LabEntryError();
    CUserTableWizard& table = *g_LabTableScreen;
    CCoreBtn* samples = table.GetButton(TableButton::SampleTables);
    Click(samples->GetCentre());
    ASSERT_NE(table.GetSampleDialog(), nullptr);
    EXPECT_TRUE(box.Log().empty()) << box.Log().front().text;
    EXPECT_TRUE(table.GetSampleDialog()->HasUsableSlot());
    app.HandleKeyDown(27);
    Turns(10);
    ASSERT_EQ(table.GetSampleDialog(), nullptr);

    const std::string onServer = (server / "Zudur" / "lab4000.rsc").string();
    const std::string inProgram = (program / "lab4000.rsc").string();
    const struct
    {
        const char* what;
        const char* bytes; // null: no file on the server either
        std::vector<std::string> told;
        const char* notTold;
    } cases[] = {
        {"damaged on the server",
         "no resource file at all, only text",
         {"is damaged", "File: " + onServer + "."},
         "could not be found"},
        {"in neither folder",
         nullptr,
         {"could not be found", "File: " + inProgram + " or " + onServer + "."},
         "not there any more"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(onServer);
        if (c.bytes)
            dir.write("server/Zudur/lab4000.rsc", c.bytes);
        box.Clear();
        Click(samples->GetCentre());
        EXPECT_EQ(table.GetSampleDialog(), nullptr);
        ASSERT_EQ(box.Log().size(), 1u);
        const std::string& text = box.Log()[0].text;
        EXPECT_NE(text.find("sample tables could not be read"), std::string::npos) << text;
        for (const std::string& part : c.told)
            EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
        EXPECT_EQ(text.find(c.notTold), std::string::npos) << text;
    }
    EXPECT_FALSE(fs::exists(inProgram));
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
