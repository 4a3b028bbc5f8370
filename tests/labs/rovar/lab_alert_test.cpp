// A save the disk refuses, in the lab on its shipped texts and through the
// engine's own loop: the error box that follows names the code, the place,
// what went wrong and why, and the file, with no part of it left empty.

#include "lab_loop_fixture.h"

#include "engine/runtime/CResFile.h"
#include "framework/CCoreBtn.h"
#include "labs/rovar/LabModule.h"
#include "labs/rovar/screen/UserTableWizard.h"
#include "labs/rovar/slots/SaveScroll.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Every write of a save fails as the disk reports it.
class RefusingDisk final : public CResFileIo
{
public:
    explicit RefusingDisk(int error) : m_error(error) {}
    bool Write(int, const void*, size_t) override
    {
        errno = m_error;
        return false;
    }

private:
    int m_error;
};

class LabAlertTest : public labtest::LabLoopTest
{
};

TEST_F(LabAlertTest, ASaveTheDiskRefusesIsToldInFullWithItsReason)
{
    const struct
    {
        int error;
        const char* code;
        const char* why;
    } cases[] = {
        {ENOSPC, "13", "full"},
        {EACCES, "5", "not allowed"},
        {ENAMETOOLONG, "3", "too long"},
        {EIO, "1", "could not be read or written"},
    };
    ASSERT_TRUE(EnterLab()) << LabEntryError();
    CUserTableWizard& table = *g_LabTableScreen;
    Click(table.GetButton(TableButton::NextExample)->GetCentre());
    Turns(20);
    ASSERT_FALSE(table.IsEmpty());
    std::string savedWork;
    {
        CResFile probe(4000, nullptr, 1, 0, 1);
        savedWork = probe.GetPath();
    }
    ASSERT_FALSE(savedWork.empty());

    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        headless.messageBox.Clear();
        Click(table.GetButton(TableButton::Save)->GetCentre());
        CSaveScroll* dialog = table.GetSaveDialog();
        ASSERT_NE(dialog, nullptr);
        Turns(10);
        RefusingDisk disk(c.error);
        ScopedResFileIo refusing(disk);
        // The table's picture dragged into the first slot, named, Enter.
        const CRect16& slot = dialog->GetSlotRect(0);
        app.SetLastClickPos(int16_t(dialog->GetHome().x + 64), int16_t(dialog->GetHome().y + 48));
        queue.InjectMouseMove(Centre(slot).x, Centre(slot).y);
        LabModuleAnimClicked(dialog->GetNewPictureAnim(), 0);
        for (char key : std::string("SUN"))
            app.HandleKeyDown(int16_t(key));
        app.HandleKeyDown(13);
        Turns(10);
        if (table.GetSaveDialog()) {
            app.HandleKeyDown(27);
            Turns(10);
        }

        ASSERT_EQ(headless.messageBox.Log().size(), 1u);
        const std::string text = headless.messageBox.Log()[0].text;
        // "Error: <code>.   At: <where>.  <what, and why>."
        const std::string head = std::string("Error: ") + c.code + ".   At: ";
        ASSERT_EQ(text.rfind(head, 0), 0u) << text;
        const size_t split = text.find(".  ", head.size());
        ASSERT_NE(split, std::string::npos) << text;
        const std::string where = text.substr(head.size(), split - head.size());
        const std::string what = text.substr(split + 3);
        EXPECT_NE(where.find_first_not_of(' '), std::string::npos) << text;
        EXPECT_GT(what.size(), 1u) << text;
        EXPECT_EQ(what.back(), '.') << text;
        EXPECT_EQ(text.find(".  ."), std::string::npos) << "an empty part: " << text;
        EXPECT_NE(what.find(c.why), std::string::npos) << text;
        // The file it could not write, last.
        const std::string named = "  File: " + savedWork + ".";
        EXPECT_TRUE(text.size() >= named.size() &&
                    text.compare(text.size() - named.size(), named.size(), named) == 0)
            << text;
    }
}

// Without a folder for the user's work (a file stands where it should be)
// the start says so once, naming the folder and the reason, and a save is
// refused in the same words; nothing goes into the program's folder instead.
TEST_F(LabAlertTest, WithoutAFolderForTheWorkASaveIsRefusedInTheWordsOfTheStart)
{
    namespace fs = std::filesystem;
    const fs::path folder = user.DataFolder();
    fs::remove_all(folder);
    fs::create_directories(folder.parent_path());
    std::ofstream(folder) << "in the way";

    ASSERT_TRUE(EnterLab()) << LabEntryError();
    ASSERT_EQ(headless.messageBox.Log().size(), 1u);
    const std::string told = headless.messageBox.Log()[0].text;
    EXPECT_NE(told.find(folder.string()), std::string::npos) << told;
    EXPECT_NE(told.find(std::strerror(ENOTDIR)), std::string::npos) << told;

    CUserTableWizard& table = *g_LabTableScreen;
    Click(table.GetButton(TableButton::NextExample)->GetCentre());
    Turns(20);
    ASSERT_FALSE(table.IsEmpty());
    Click(table.GetButton(TableButton::Save)->GetCentre());
    Turns(10);
    EXPECT_EQ(table.GetSaveDialog(), nullptr) << "the save went on";
    ASSERT_EQ(headless.messageBox.Log().size(), 2u);
    EXPECT_EQ(headless.messageBox.Log()[1].text, told);

    EXPECT_TRUE(fs::is_empty(dir.path())) << "something was written into the program folder";
    EXPECT_EQ(kvtest::TempDir::read(folder), "in the way");
}

} // namespace
