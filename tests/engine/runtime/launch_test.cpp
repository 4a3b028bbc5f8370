/*
 * Tests how the program learns who is using it from two launchers: a child desktop that leaves a
 * swap file on a drive, and a network launcher known by registry values and a profile file. The
 * fixture maps drive letters to folders under the test directory, and helpers write the swap file,
 * child records and desktop layouts byte by byte. A desktop test writes the swap file, searches
 * for it so that its path is kept, and then asks for the current child or the list of children.
 * The kept path outlives the calls, so the fixture clears it at the end.
 */
#include "runtime_fixture.h"

#include "engine/runtime/LaunchIntegration.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/registry.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <utime.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kLauncherKey = "Software\\Orvane\\Network Launcher";

// Opens the two launcher flags to the tests, so that a test can pose as started by either launcher
// without one running.
class LaunchApp : public kvtest::TestCoreApp
{
public:
    void SetLaunchers(bool childDesktop, bool network)
    {
        m_bNsActive = childDesktop;
        m_bNetworkLaunched = network;
    }
};

// Builds a 34-byte child record: first name from byte 0, last name from byte 16, number in bytes
// 32 and 33 with the low byte first. The zero fill ends the names, so each has to stay under 16
// bytes.
std::vector<uint8_t> KidBytes(const char* first, const char* last, uint16_t number)
{
    std::vector<uint8_t> record(34, 0);
    std::memcpy(record.data(), first, std::strlen(first));
    std::memcpy(record.data() + 16, last, std::strlen(last));
    record[32] = uint8_t(number);
    record[33] = uint8_t(number >> 8);
    return record;
}

void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(file.parent_path());
    // The stream is a temporary that closes at the end of the statement, so the file has its full
    // size when the caller goes on.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Dates the file that many seconds back; a negative age puts it in the future.
void SetAge(const fs::path& file, int seconds)
{
    const time_t when = time(nullptr) - seconds;
    struct utimbuf times = {when, when};
    ASSERT_EQ(utime(file.c_str(), &times), 0);
}

// Drive C: is the test's folder "c", D: a removable drive in "d"; other
// drives do not exist.
class LaunchTest : public kvtest::EngineTest
{
protected:
    LaunchTest()
    {
        // Drives are numbered from 0 for A:, so 2 is C: and 3 is D:. The second hook captures
        // this, which is why the destructor has to take the hooks away.
        SetDriveHooks(
            {[](int drive) {
                 return drive == 2 ? kDriveFixed : drive == 3 ? kDriveRemovable : kDriveUnknown;
             },
             [this](int drive) {
                 return (dir / std::string(1, char('a' + drive))).string() + "/";
             }});
        fs::create_directories(dir / "c");
        fs::create_directories(dir / "d");
    }
    ~LaunchTest() override
    {
        char none[8];
        // The hooks go first: with them in place, the search below could find this test's swap
        // file again and keep its path.
        SetDriveHooks({});
        FindNsSwapFile(none, sizeof none); // forgets the kept path
        auto& reg = platform::Registry::Default();
        reg.DeleteValue(platform::RegRoot::LocalMachine, kLauncherKey, "User Name");
        reg.DeleteValue(platform::RegRoot::LocalMachine, kLauncherKey, "Prefs Directory");
    }

    // A swap file on C: naming the desktop folder, the adult switch, the
    // group and the current child.
    fs::path WriteSwapFile(const fs::path& desktop, bool adult, int16_t group,
                           const std::vector<uint8_t>& kid)
    {
        std::vector<uint8_t> swap(2400, 0);
        const std::string folder = desktop.string();
        // At most 127 bytes are copied, so byte 127 stays zero and ends a long folder name.
        std::memcpy(swap.data(), folder.data(), std::min<size_t>(folder.size(), 127));
        swap[138] = adult ? 1 : 0;
        swap[170] = uint8_t(group);
        swap[171] = uint8_t(uint16_t(group) >> 8);
        // The child's record takes up bytes 2247 to 2280.
        std::copy(kid.begin(), kid.end(), swap.begin() + 2247);
        fs::path file = dir / "c" / "NESTORA.SWP";
        WriteBytes(file, swap);
        return file;
    }

    // Makes the desktop folder in one of its two layouts, which are told apart by the size of
    // NESTORA.EXE: 256000 bytes still means the old one, 256001 the new one.
    void Desktop(bool newLayout)
    {
        fs::create_directories(desktop);
        WriteBytes(desktop / "NESTORA.EXE", std::vector<uint8_t>(newLayout ? 256001 : 256000, 0));
    }

    // Called for its effect as much as its result: the path found is kept, and the calls that read
    // the swap file rely on it.
    bool FindSwap()
    {
        char path[260];
        return FindNsSwapFile(path, sizeof path) == 1;
    }

    LaunchApp app;
    // Only a path at first. Desktop() makes the folder, so a test can delete it and build it again
    // in the other layout.
    fs::path desktop = dir / "desk";
};

TEST_F(LaunchTest, LaunchedCheckAsksTheChildDesktopFirst)
{
    struct Case
    {
        bool ns, net;
        // Bit 0 of the mask asks about the child desktop and bit 1 about the network launcher.
        // With only the network flag set, mask 1 gives 0 and mask 3 gives 1; the answer is a plain
        // 1, not the matching bit.
        int16_t mask, expected;
    } cases[] = {
        {false, false, 3, 0}, {true, false, 3, 1}, {false, true, 3, 1}, {false, true, 1, 0},
        {true, true, 2, 1},   {true, false, 2, 0}, {true, true, 0, 0},
    };
    for (const Case& c : cases) {
        app.SetLaunchers(c.ns, c.net);
        EXPECT_EQ(IsAppLaunched(c.mask), c.expected) << c.ns << c.net << " mask " << c.mask;
    }
    app.SetLaunchers(false, true);
    EXPECT_EQ(IsChildDesktopActive(), 1) << "either launcher counts as active";
    // Only the network flag is set and no swap file was written, so the desktop itself does not
    // count as available.
    EXPECT_EQ(NestoraAvailable(), 0);
}

TEST_F(LaunchTest, SwapFileCountsOnlyWhileFresh)
{
    const fs::path swap = WriteSwapFile(desktop, false, 1, KidBytes("A", "B", 1));
    struct Case
    {
        int age;
        // Ten seconds old is fresh, 31 is too old, and a time a minute ahead is refused as well.
        // The last case shows that a refused file is accepted again once its time is right.
        bool found;
    } cases[] = {{10, true}, {31, false}, {-60, false}, {0, true}};
    for (const Case& c : cases) {
        SetAge(swap, c.age);
        EXPECT_EQ(FindSwap(), c.found) << "age " << c.age;
        // Follows the search just made: after a failed one there is no folder, even though an
        // earlier case had found it.
        EXPECT_EQ(GetNsFolder() != nullptr, c.found) << "age " << c.age;
    }
}

TEST_F(LaunchTest, OtherRemovableDrivesAreNotSearched)
{
    // Only on D:, which is removable and not the current drive.
    std::vector<uint8_t> swap(2400, 0);
    WriteBytes(dir / "d" / "NESTORA.SWP", swap);
    char path[260];
    EXPECT_EQ(SearchNsSwapFile(path, sizeof path), 0);
    // The same bytes on the fixed drive are accepted, so it was the drive that ruled out the first
    // file.
    WriteBytes(dir / "c" / "NESTORA.SWP", swap);
    ASSERT_EQ(SearchNsSwapFile(path, sizeof path), 1);
    EXPECT_EQ(fs::path(path).parent_path().filename(), "c");
}

TEST_F(LaunchTest, CurrentChildFolderFollowsTheLayout)
{
    struct Case
    {
        bool newLayout;
        bool adult;
        int16_t group;
        // In the new layout group 2 and child 3 give AD2/Ns3, and group 0 is taken as 1. The old
        // layout names the child's folder ST3 and uses the group only with the adult switch on;
        // otherwise the folder above it is ADULT.
        const char* folder;
    } cases[] = {
        {true, false, 2, "AD2/Ns3"},
        {false, false, 2, "ADULT/ST3"},
        {false, true, 2, "AD2/ST3"},
        {true, false, 0, "AD1/Ns3"},
    };
    for (const Case& c : cases) {
        // Starts each case without a desktop, so a folder left by the case before cannot pass for
        // one the call has made.
        fs::remove_all(desktop);
        Desktop(c.newLayout);
        WriteSwapFile(desktop, c.adult, c.group, KidBytes("Maja", "Berg", 3));
        ASSERT_TRUE(FindSwap());
        app.SetLaunchers(true, false);
        char name[64], folder[260];
        ASSERT_EQ(CurrentLaunchedKidAndPath(name, sizeof name, folder, sizeof folder), 1)
            << c.folder;
        EXPECT_STREQ(name, "Maja Berg");
        const fs::path expected = desktop / c.folder;
        EXPECT_EQ(platform::NativePath(folder), expected.string());
        EXPECT_TRUE(fs::is_directory(expected)) << "the folder is made when missing";
    }
}

TEST_F(LaunchTest, SwapFileNamingAnUnsafeOrMissingDesktopGivesNoChild)
{
    char name[64], folder[260];
    WriteSwapFile("relative/desk", false, 1, KidBytes("A", "B", 1));
    ASSERT_TRUE(FindSwap());
    EXPECT_EQ(GetNsCurrentKid(name, sizeof name, folder, sizeof folder), 0);
    // An absolute path that climbs through ".." is refused like the relative one. No new search is
    // needed, as the file stays at the path already kept.
    WriteSwapFile(desktop / ".." / "elsewhere", false, 1, KidBytes("A", "B", 1));
    EXPECT_EQ(GetNsCurrentKid(name, sizeof name, folder, sizeof folder), 0);
    WriteSwapFile(dir / "no-such-desk", false, 1, KidBytes("A", "B", 1));
    EXPECT_EQ(GetNsCurrentKid(name, sizeof name, folder, sizeof folder), 0);
    // A refusal leaves the name empty, so a caller cannot show what was in the buffer before.
    EXPECT_STREQ(name, "");
    // The child's own folder is made when missing, but the desktop has to exist already.
    EXPECT_FALSE(fs::exists(dir / "no-such-desk"));
}

TEST_F(LaunchTest, ChildListsOfBothLayouts)
{
    // New layout: a count and 34-byte records in the group folder.
    Desktop(true);
    WriteSwapFile(desktop, false, 2, KidBytes("Maja", "Berg", 3));
    ASSERT_TRUE(FindSwap());
    // The count word 2, low byte first, and two records make 2 + 2 * 34 = 70 bytes.
    std::vector<uint8_t> list = {2, 0};
    for (auto& kid : {KidBytes("Ola", "Nord", 1), KidBytes("Kim", "Sol", 7)})
        list.insert(list.end(), kid.begin(), kid.end());
    WriteBytes(desktop / "AD2" / "KIDNAMES.INF", list);
    EXPECT_EQ(GetNsKidCount(), 2);
    NsKidRecord kids[3];
    // The pattern shows that the third record was really cleared and did not just happen to be
    // zero.
    std::memset(kids, 0x55, sizeof kids);
    ASSERT_EQ(GetNsKidNames(kids, 3), 1);
    EXPECT_STREQ(kids[0].firstName, "Ola");
    EXPECT_EQ(kids[1].number, 7);
    EXPECT_EQ(kids[2].number, 0) << "records past the list are cleared";
    char folder[260];
    ASSERT_EQ(GetNsKidFolder(&kids[1], folder, sizeof folder), 1);
    EXPECT_EQ(std::string(folder).back(), '\\');
    EXPECT_EQ(platform::NativePath(folder), (desktop / "AD2" / "Ns7").string());
    EXPECT_TRUE(fs::is_directory(desktop / "AD2" / "Ns7"));
    // Too small for the path, so the call has to fail.
    char tiny[8];
    EXPECT_EQ(GetNsKidFolder(&kids[1], tiny, sizeof tiny), 0);

    // A count larger than the records is a short read.
    list[0] = 5;
    WriteBytes(desktop / "AD2" / "KIDNAMES.INF", list);
    // Room for all five, so the failure comes from the length of the file and not from the buffer.
    NsKidRecord room[5];
    EXPECT_EQ(GetNsKidNames(room, 5), 0);

    // Old layout: 2142-byte records, counted by the file's size.
    fs::remove_all(desktop);
    Desktop(false);
    WriteSwapFile(desktop, false, 2, KidBytes("Maja", "Berg", 3));
    // Two records and no count word. The second starts at byte 2142 with the same 34 bytes the new
    // layout uses.
    std::vector<uint8_t> old(2 * 2142, 0);
    auto second = KidBytes("Liv", "Ek", 4);
    std::copy(second.begin(), second.end(), old.begin() + 2142);
    WriteBytes(desktop / "ADULT" / "STUDENT.INF", old);
    EXPECT_EQ(GetNsKidCount(), 2);
    ASSERT_EQ(GetNsKidNames(kids, 3), 1);
    EXPECT_STREQ(kids[1].lastName, "Ek");
    EXPECT_EQ(kids[1].number, 4);

    fs::remove(desktop / "ADULT" / "STUDENT.INF");
    // A missing list file counts as -1, while the call for the names reports it as 0.
    EXPECT_EQ(GetNsKidCount(), -1);
    EXPECT_EQ(GetNsKidNames(kids, 3), 0);
}

TEST_F(LaunchTest, NetworkLauncherUserFolderAndPupils)
{
    auto& reg = platform::Registry::Default();
    const fs::path net = dir / "net";
    fs::create_directories(net / "prefs");
    char name[64], folder[260];
    app.SetLaunchers(false, true);
    // The launcher flag alone is not enough: without the registry values there is no user and no
    // pupil.
    EXPECT_EQ(CurrentLaunchedKidAndPath(name, sizeof name, folder, sizeof folder), 0);
    EXPECT_EQ(GetStudentCount(), 0);

    reg.SetString(platform::RegRoot::LocalMachine, kLauncherKey, "User Name", "Teacher");
    reg.SetString(platform::RegRoot::LocalMachine, kLauncherKey, "Prefs Directory",
                  (net / "prefs").string() + "/");
    ASSERT_EQ(CurrentLaunchedKidAndPath(name, sizeof name, folder, sizeof folder), 1);
    EXPECT_STREQ(name, "Teacher");
    EXPECT_EQ(std::string(folder), (net / "prefs").string() + "/");

    // The pupil list lies beside the prefs folder, not inside it, so the code has to go up one
    // level from the registry value.
    const std::string ini = (net / "students.ini").string();
    platform::WriteProfileValue(ini, "Students", "Num", "3");
    platform::WriteProfileValue(ini, "Students", "Pupil001", "Ada");
    platform::WriteProfileValue(ini, "Students", "Pupil003",
                                "A name much longer than thirty-one characters");
    platform::WriteProfileValue(ini, "Students", "Pupil004", "Bo");
    // The count comes from Num, not from the highest entry: 002 is left out, so the third pupil is
    // number 4.
    EXPECT_EQ(GetStudentCount(), 3);
    StudentRecord pupils[5] = {};
    ASSERT_EQ(GetStudentNames(pupils, 5), 1);
    EXPECT_STREQ(pupils[0].name, "Ada");
    EXPECT_EQ(pupils[0].number, 1);
    EXPECT_EQ(std::strlen(pupils[1].name), 31u);
    EXPECT_EQ(pupils[1].number, 3);
    EXPECT_EQ(pupils[2].number, 4) << "gaps in the numbers are passed over";
    EXPECT_EQ(pupils[3].number, 0);
    // The number is written with three digits, so 4 gives Pupil004, in the folder that holds
    // students.ini.
    ASSERT_EQ(GetStudentFolder(4, folder, sizeof folder), 1);
    EXPECT_EQ(std::string(folder), (net.string() + "/") + "Pupil004\\");

    // Without the launcher, nothing answers.
    app.SetLaunchers(false, false);
    EXPECT_EQ(GetStudentCount(), 0);
    EXPECT_EQ(GetStudentNames(pupils, 5), 0);
    EXPECT_EQ(GetStudentFolder(4, folder, sizeof folder), 0);
    EXPECT_EQ(CurrentLaunchedKidAndPath(name, sizeof name, folder, sizeof folder), 0);
}

} // namespace
