// The per-user preferences file, the folder it lives in, the user folders
// built from the user list, and the product's machine-wide settings.

#include "Win/MathPrefs.h"
#include "Win/PeltraApp.h"
#include "engine/runtime/CResFile.h"
#include "engine/runtime/CorPrefs.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreGlobals.h"
#include "engine/runtime/MemoryHandles.h"
#include "engine/runtime/UserPrefsPath.h"
#include "platform/byteorder.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "platform/strings.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives unsigned bytes, so that indexes match the offsets in the file and values above 127 compare
// as written.
std::vector<uint8_t> ReadBytes(const fs::path& p)
{
    std::string s = kvtest::TempDir::read(p);
    return std::vector<uint8_t>(s.begin(), s.end());
}

// The product, with the network installation switch the start-up would set.
class TestApp final : public CPeltraApp
{
public:
    // Sets the switch directly, so one test can run the same write with and without waiting for
    // other machines.
    void SetNetworkInstallation(bool on) { m_bNetworkInstall = on ? 1 : 0; }
};

// The user's data folder is `dir`; the program folder is a folder of its own,
// which holds what the program ships and nothing of the user's.
class PrefsTest : public ::testing::Test
{
protected:
    // The body runs after the members are built, so the globals are reset with app already in
    // place. The defaults give each test a known engine record to start from.
    PrefsTest()
    {
        ResetCoreGlobals();
        app.SetProgramDir(program.str() + "/");
        prefs.SetDefaults();
    }
    ~PrefsTest() override { ResetCoreGlobals(); }

    fs::path File() const { return dir / "Zudur.PRF"; }

    // A whole file: an engine record with the given scan speed and sounds
    // off, and product words counting up from 100.
    std::vector<uint8_t> MadeFile(int16_t scanSpeed)
    {
        // The result is 284 bytes of engine record and 17 words of 2 bytes, 318 in all. Product
        // word 3 is 103 and lies at offset 284 + 6 = 290.
        CCorPrefs made;
        made.m_nScanSpeed = scanSpeed;
        made.m_bSoundsOn = 0;
        std::vector<uint8_t> bytes(CCorPrefs::kRecordSize);
        made.CopyToFile(bytes.data());
        for (int i = 0; i < CPeltraApp::kAppPrefsWords; ++i) {
            uint8_t word[2];
            // The file is little-endian whatever the host is, so words are stored byte by byte and
            // not copied from memory.
            platform::StoreU16LE(word, static_cast<uint16_t>(100 + i));
            bytes.insert(bytes.end(), word, word + 2);
        }
        return bytes;
    }

    kvtest::UserDataDir dir;
    kvtest::TempDir program;
    TestApp app;
    CCorPrefs prefs;
};

TEST_F(PrefsTest, SaveWritesBothRecordsAndLoadReadsThemBack)
{
    prefs.m_bScanAllowed = 1;
    prefs.m_nScanSpeed = 30000;
    // A negative value, to show that the sign survives a field that is 16 bits wide in the file.
    prefs.m_nReserved4 = -2;
    std::strcpy(prefs.m_szDevice, "Laser");
    app.m_AppPrefs[15] = 4711;
    ASSERT_EQ(prefs.Save(), 1);

    std::vector<uint8_t> bytes = ReadBytes(File());
    // 284 bytes for the engine and 34 for the product.
    ASSERT_EQ(bytes.size(), 318u);
    EXPECT_EQ(platform::LoadU32LE(&bytes[24]), 1u);
    EXPECT_EQ(platform::LoadU16LE(&bytes[28]), 30000u);
    // -2 in 16 bits. Had the field been written with 32 bits, byte 6 would be 0xFF.
    EXPECT_EQ(platform::LoadU16LE(&bytes[4]), 0xFFFEu);
    EXPECT_EQ(bytes[6], 0) << "the field at 4 is 16 bits in the file";
    // The device name follows the 13 bytes of the driver name, which start at 204.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[217])), "Laser");
    // Product word 15 lies 30 bytes into the second record.
    EXPECT_EQ(platform::LoadU16LE(&bytes[284 + 30]), 4711u);
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename(), "Zudur.PRF") << "no temporary file is left behind";

    CCorPrefs loaded;
    // Word 15 goes back to 0 here, so the 4711 found below can only come from the file. Load on
    // the engine record fetches the product's words as well.
    app.ResetAppPrefsRecord();
    loaded.Load();
    EXPECT_EQ(loaded.m_bScanAllowed, 1);
    EXPECT_EQ(loaded.m_nScanSpeed, 30000);
    EXPECT_EQ(loaded.m_nReserved4, -2) << "read back sign-extended";
    EXPECT_STREQ(loaded.m_szDevice, "Laser");
    EXPECT_EQ(app.m_AppPrefs[15], 4711);
}

// What Load makes of files of every length: nothing is taken from a record
// that is not whole.
struct LengthCase
{
    // How many bytes of a whole 318-byte file are kept.
    size_t length;
    // Expected once the first 284 bytes are there, whatever follows them.
    bool engineRead;
    // Expected only with the full 318 bytes.
    bool productRead;
};

// GoogleTest finds this through the argument's namespace and prints the length in place of the raw
// bytes of the struct.
void PrintTo(const LengthCase& c, std::ostream* os)
{
    *os << c.length << " bytes";
}

// PrefsTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PrefsLength : public PrefsTest, public ::testing::WithParamInterface<LengthCase>
{
};

TEST_P(PrefsLength, ShortFilesLeaveTheRecordsAsTheyWere)
{
    const LengthCase& c = GetParam();
    std::vector<uint8_t> bytes = MadeFile(9);
    bytes.resize(c.length);
    dir.write("Zudur.PRF", std::string(bytes.begin(), bytes.end()));

    // Values in memory that a partial read must not disturb.
    prefs.m_nScanSpeed = 77;
    prefs.m_bSoundsOn = 1;
    app.m_AppPrefs[3] = 55;
    // Null for both arguments means the current user's file and the object's own fields; for the
    // product record below, null means the application's words.
    EXPECT_EQ(prefs.Read(nullptr, nullptr), c.engineRead ? 1 : 0);
    EXPECT_EQ(prefs.ReadAppRecord(nullptr, nullptr, 0), c.productRead ? 1 : 0);
    EXPECT_EQ(prefs.m_nScanSpeed, c.engineRead ? 9 : 77);
    EXPECT_EQ(prefs.m_bSoundsOn, c.engineRead ? 0 : 1);
    EXPECT_EQ(app.m_AppPrefs[3], c.productRead ? 103 : 55);

    // The same through a caller's buffer.
    uint8_t buffer[CCorPrefs::kRecordSize];
    // A fill pattern that shows whether the call wrote into the buffer.
    std::memset(buffer, 0xAB, sizeof buffer);
    std::string folder = dir.str();
    // A short file gives 0 here. A missing or corrupt one gives 1 and a record of defaults, as
    // later tests show.
    EXPECT_EQ(prefs.Read(folder.c_str(), buffer), c.engineRead ? 1 : 0);
    if (!c.engineRead) {
        EXPECT_EQ(buffer[0], 0xAB) << "a short file leaves the buffer alone";
    }
}

// The lengths sit on both sides of the record's end: 283 is one byte short, 284 is exactly the
// engine record, and 300 adds 16 of the product's 34 bytes, which is not enough to take any of
// them.
INSTANTIATE_TEST_SUITE_P(
    Lengths, PrefsLength,
    ::testing::Values(LengthCase{0, false, false}, LengthCase{100, false, false},
                      LengthCase{283, false, false}, LengthCase{284, true, false},
                      LengthCase{300, true, false}, LengthCase{318, true, true}));

TEST_F(PrefsTest, MissingFileGivesTheDefaultsAndWritesNothing)
{
    // Values unlike the defaults, so that Load has to replace them and cannot pass by leaving
    // memory alone.
    prefs.m_nScanSpeed = 12;
    app.m_AppPrefs[0] = 9;
    prefs.Load();
    // Load falls back to a speed of 4. Reading a folder without a file into a buffer gives 30
    // instead, so the two defaults must not be mixed up.
    EXPECT_EQ(prefs.m_nScanSpeed, 4);
    EXPECT_EQ(prefs.m_bScanAllowed, 0);
    EXPECT_EQ(prefs.m_bSoundsOn, 1);
    EXPECT_EQ(app.m_AppPrefs[0], 1);
    EXPECT_FALSE(fs::exists(File()));
}

TEST_F(PrefsTest, NamesWithoutTheirEndAreCutAtTheField)
{
    std::vector<uint8_t> bytes = MadeFile(4);
    // Fills the driver, device and port fields, 77 bytes from 204 to 280, so that none of them
    // contains a terminator.
    std::memset(&bytes[204], 'x', 13 + 32 + 32);
    dir.write("Zudur.PRF", std::string(bytes.begin(), bytes.end()));
    ASSERT_EQ(prefs.Read(nullptr, nullptr), 1);
    char driver[13];
    char device[32];
    char port[32];
    prefs.GetPrinterSetup(nullptr, driver, device, port);
    // One byte of each field goes to the terminator: 13 leaves 12 characters and 32 leaves 31.
    EXPECT_EQ(std::strlen(driver), 12u);
    EXPECT_EQ(std::strlen(device), 31u);
    EXPECT_EQ(std::strlen(port), 31u);
}

TEST_F(PrefsTest, CorruptFilesReadAsMissingAndAreNotSavedBack)
{
    // Each case overwrites one value in an otherwise whole file.
    struct Case
    {
        const char* what;
        // Byte offset in the file; the cases shown all lie inside the engine record.
        size_t offset;
        int width; // 16 or 32 bits
        uint32_t value;
        // Whether the changed file must still be accepted. A speed of 30000 is, while 0xFFFF is -1
        // as a signed word and is not.
        bool sound;
    } cases[] = {
        {"right icon 2", 8, 32, 2, false},
        {"left icon in the wrong byte order", 12, 32, 0x01000000, false},
        {"sounds on -1", 16, 32, 0xFFFFFFFF, false},
        {"middle icon 7", 20, 32, 7, false},
        {"scanning allowed 2", 24, 32, 2, false},
        {"negative scan speed", 28, 16, 0xFFFF, false},
        {"continue scanning 3", 32, 32, 3, false},
        {"recording allowed 256", 36, 32, 256, false},
        {"printer stored 2", 40, 32, 2, false},
        {"lab switch 5", 52, 32, 5, false},
        {"every switch off and speed 0", 8, 32, 0, true},
        {"a slow scan", 28, 16, 30000, true},
        {"reserved values are not read", 0, 32, 0xDEADBEEF, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = MadeFile(9);
        if (c.width == 16)
            platform::StoreU16LE(&bytes[c.offset], static_cast<uint16_t>(c.value));
        else
            platform::StoreU32LE(&bytes[c.offset], c.value);
        dir.write("Zudur.PRF", std::string(bytes.begin(), bytes.end()));

        // Neither a file value nor a default, so Load must change both fields in every case.
        prefs.m_nScanSpeed = 77;
        app.m_AppPrefs[3] = 55;
        prefs.Load();
        // Three outcomes: 30000 where the speed itself was changed and accepted, 9 from the
        // untouched field of another sound file, and 4 when the file is refused and defaults are
        // taken.
        EXPECT_EQ(prefs.m_nScanSpeed, c.sound ? (c.offset == 28 ? 30000 : 9) : 4);
        EXPECT_EQ(prefs.m_bSoundsOn, c.sound ? 0 : 1);
        // The product's words were not damaged, yet a corrupt engine record costs them too: word 3
        // falls back to 1.
        EXPECT_EQ(app.m_AppPrefs[3], c.sound ? 103 : 1) << "the product's part goes with it";

        // What is saved afterwards is what was loaded, never the corrupt field.
        ASSERT_EQ(prefs.Save(), 1);
        std::vector<uint8_t> saved = ReadBytes(File());
        EXPECT_EQ(CCorPrefs::IsSound(saved.data()), true);
        // A sound file survives loading and saving byte for byte, including the reserved value
        // that is not checked. A refused one is replaced by defaults and so differs.
        EXPECT_EQ(saved == bytes, c.sound);

        // Another user's file read through a buffer, and a rewrite of its
        // product part, do the same.
        dir.write("Zudur.PRF", std::string(bytes.begin(), bytes.end()));
        uint8_t buffer[CCorPrefs::kRecordSize];
        const std::string folder = dir.str();
        ASSERT_EQ(prefs.Read(folder.c_str(), buffer), 1);
        // A refused file gives the folder default of 30 here, not the 4 that Load gives.
        EXPECT_EQ(platform::LoadU16LE(&buffer[28]), c.sound ? platform::LoadU16LE(&bytes[28]) : 30);
        // Only product words are passed in, but the engine record that ends up before them must be
        // sound, even when the file held a corrupt one.
        ASSERT_EQ(prefs.WriteAppRecord(folder.c_str(), &bytes[284], 34), 1);
        EXPECT_TRUE(CCorPrefs::IsSound(ReadBytes(File()).data()));
    }
}

TEST_F(PrefsTest, AnotherFoldersDefaultsLeaveThisUsersRecordAlone)
{
    // The lab's score and the levels switch in memory.
    app.m_AppPrefs[2] = 1;
    app.m_AppPrefs[15] = 4711;
    prefs.m_nScanSpeed = 12;
    // The folder exists but holds no preferences file.
    const std::string empty = (dir / "nobody").string();
    fs::create_directories(empty);

    uint8_t engine[CCorPrefs::kRecordSize];
    // A missing file counts as success, and the buffer receives defaults.
    ASSERT_EQ(prefs.Read(empty.c_str(), engine), 1);
    EXPECT_EQ(platform::LoadU16LE(&engine[28]), 30u);
    uint16_t words[CPeltraApp::kAppPrefsWords];
    ASSERT_EQ(prefs.ReadAppRecord(empty.c_str(), reinterpret_cast<uint8_t*>(words), sizeof words),
              1);
    EXPECT_EQ(words[0], 1u);
    // The 4711 in memory must not leak into the other folder's words.
    EXPECT_EQ(words[15], 0u);
    EXPECT_EQ(app.m_AppPrefs[15], 4711);
    EXPECT_EQ(prefs.m_nScanSpeed, 12);

    // On a missing file the product's current record follows the defaults.
    ASSERT_FALSE(fs::exists(File()));
    // Null arguments stand for the current user's folder and the application's own words.
    ASSERT_EQ(prefs.WriteAppRecord(nullptr, nullptr, 0), 1);
    std::vector<uint8_t> bytes = ReadBytes(File());
    ASSERT_EQ(bytes.size(), 318u);
    // The engine part comes from the folder defaults, not from the 12 in memory, while the product
    // part after it is the record in memory.
    EXPECT_EQ(platform::LoadU16LE(&bytes[28]), 30u);
    EXPECT_EQ(platform::LoadU16LE(&bytes[284 + 30]), 4711u);
    EXPECT_EQ(platform::LoadU16LE(&bytes[284 + 4]), 1u);
    EXPECT_EQ(app.m_AppPrefs[15], 4711);
}

TEST_F(PrefsTest, OnANetworkInstallationWritesWaitForOtherMachines)
{
    // Another machine holds the file while it reads it, for as long as
    // `heldMs` of the clock from `heldFrom` (0: for ever).
    platform::FakeClock clock(5000);
    platform::ScopedClock scopedClock(clock);
    platform::FileLock other;
    uint32_t heldMs = 0;
    uint32_t heldFrom = 0;
    int sleeps = 0;
    // The callback runs when the writer sleeps, so the other holder lets go only if the writer
    // really waits. With heldMs at 0 it keeps the lock until the test releases it.
    clock.OnSleep([&](uint32_t) {
        ++sleeps;
        if (heldMs && clock.Now() - heldFrom >= heldMs)
            other.Unlock();
    });
    platform::ScriptedMessageBox boxes;
    platform::ScopedServices scopedBoxes(
        platform::WithService(&platform::Services::messageBox, &boxes));
    const std::vector<uint8_t> original = MadeFile(9);
    // In the last case the lock is held throughout, and the write must still succeed at once.
    struct Case
    {
        const char* what;
        bool network;
        uint32_t heldMs;
        bool written;
    } cases[] = {
        {"held all the time: given up after 3000 ticks", true, 0, false},
        {"let go after two seconds", true, 2000, true},
        {"outside a network installation nobody is waited for", false, 0, true},
    };
    // A network installation keeps each user's file in the user's folder.
    const std::string folder = dir.str();
    using Write = std::function<int()>;
    const std::pair<const char*, Write> writes[] = {
        {"Write", [&] { return prefs.Write(folder.c_str(), nullptr); }},
        {"WriteAppRecord", [&] { return prefs.WriteAppRecord(folder.c_str(), nullptr, 0); }},
    };
    for (const Case& c : cases) {
        for (const auto& [name, write] : writes) {
            SCOPED_TRACE(std::string(c.what) + ", " + name);
            // Written anew for each run, since a successful Write leaves only 284 bytes behind.
            dir.write("Zudur.PRF", std::string(original.begin(), original.end()));
            app.SetNetworkInstallation(c.network);
            prefs.SetDefaults();
            // 21 in memory against 9 in the file shows which engine record was written.
            prefs.m_nScanSpeed = 21;
            boxes.Clear();
            sleeps = 0;
            heldMs = c.heldMs;
            // The holding time starts here and the lock is taken before the write, so the writer
            // meets a locked file on its first try.
            heldFrom = clock.Now();
            ASSERT_EQ(other.TryLock(File().string(), false, false),
                      platform::FileLock::Result::Locked);
            const uint32_t before = clock.Milliseconds();

            EXPECT_EQ(write(), c.written ? 1 : 0);
            // Releases the lock where the callback did not, before the file is read back and the
            // next run locks it again.
            other.Unlock();
            const std::vector<uint8_t> now = ReadBytes(File());
            ASSERT_GE(now.size(), CCorPrefs::kRecordSize);
            // WriteAppRecord keeps the engine record found in the file, so 21 is expected only
            // after a successful Write.
            const bool engineWritten = c.written && std::string(name) == "Write";
            EXPECT_EQ(platform::LoadU16LE(&now[28]), engineWritten ? 21u : 9u);
            // Write leaves the engine record alone in the file.
            EXPECT_EQ(now.size(), engineWritten ? 284u : 318u);
            if (!c.network) {
                EXPECT_EQ(sleeps, 0);
            } else if (c.written) {
                EXPECT_GE(clock.Milliseconds() - before, c.heldMs);
                // The margin of 200 ms allows for the tries being 100 ms apart.
                EXPECT_LT(clock.Milliseconds() - before, c.heldMs + 200);
            } else {
                // 3000 ticks of 1/60 s, tried every 100 ms.
                EXPECT_GE(clock.Milliseconds() - before, 50000u);
                EXPECT_LT(clock.Milliseconds() - before, 50200u);
                EXPECT_EQ(now, original) << "the other machine's file is left alone";
            }
            // Giving up shows exactly one message; waiting with success shows none.
            ASSERT_EQ(boxes.Log().size(), c.written ? 0u : 1u);
            if (!c.written) {
                const std::string prefix =
                    "The file " + File().string() + " could not be opened for output.\n";
                EXPECT_EQ(boxes.Log()[0].text.substr(0, prefix.size()), prefix);
                EXPECT_GT(boxes.Log()[0].text.size(), prefix.size()) << "with the reason";
                EXPECT_EQ(boxes.Log()[0].style, platform::MB_OK | platform::MB_ICONSTOP);
            }
        }
    }
    app.SetNetworkInstallation(false);
}

TEST_F(PrefsTest, SavePrefsFileWritesTheProductsCurrentRecord)
{
    const std::vector<uint8_t> original = MadeFile(9);
    dir.write("Zudur.PRF", std::string(original.begin(), original.end()));
    // Sets up the preferences object that GetCorPrefs returns, so it must come before the pointer
    // is used; ReleaseStartupObjects ends its use.
    app.BeginStartup();
    CCorPrefs* installed = app.GetCorPrefs();
    ASSERT_NE(installed, nullptr);
    installed->m_nScanSpeed = 21; // the engine record in memory is not what is saved
    app.m_AppPrefs[12] = 4242;
    SavePrefsFile();
    app.ReleaseStartupObjects();
    const std::vector<uint8_t> now = ReadBytes(File());
    ASSERT_EQ(now.size(), 318u);
    // The whole engine record stays as it was on disk, so the speed is still 9 and not 21.
    EXPECT_TRUE(std::equal(original.begin(), original.begin() + 284, now.begin()));
    // Word 12 lies 24 bytes into the product record.
    EXPECT_EQ(platform::LoadU16LE(&now[284 + 24]), 4242u);
}

TEST_F(PrefsTest, AppRecordOnAMissingFileComesWithTheFolderDefaults)
{
    // Neither folder exists yet; the write has to create both levels.
    std::string folder = (dir / "kids" / "ann").string();
    uint16_t words[CPeltraApp::kAppPrefsWords] = {};
    words[2] = 7;
    ASSERT_EQ(prefs.WriteAppRecord(folder.c_str(), reinterpret_cast<uint8_t*>(words), sizeof words),
              1);
    std::vector<uint8_t> bytes = ReadBytes(dir / "kids" / "ann" / "Zudur.PRF");
    ASSERT_EQ(bytes.size(), 318u);
    // The caller supplied no engine record, so the new file starts with the folder defaults: speed
    // 30, and sounds on at offset 16.
    EXPECT_EQ(platform::LoadU16LE(&bytes[28]), 30u);
    EXPECT_EQ(platform::LoadU32LE(&bytes[16]), 1u);
    EXPECT_EQ(platform::LoadU16LE(&bytes[284 + 4]), 7u);
}

bool IsEmptyFolder(const fs::path& folder)
{
    // The order matters: is_empty throws on a path that does not exist, so the folder test must
    // come first.
    return fs::is_directory(folder) && fs::is_empty(folder);
}

TEST_F(PrefsTest, TheUsersFilesGoToTheUsersDataFolderNeverToTheProgramFolder)
{
    // The program folder could take them: it is the user's folder all the same.
    char buffer[1024];
    ASSERT_EQ(GetPrefsPath(buffer, sizeof buffer), 1);
    EXPECT_EQ(std::string(buffer), dir.str() + "/");
    ASSERT_EQ(prefs.Save(), 1);
    EXPECT_TRUE(fs::exists(dir / "Zudur.PRF"));
    {
        // Without a name, the file is called after the number, here Mod4000.rsc. The block closes
        // it before the folders are checked.
        CResFile work(4000, nullptr, 1, 0, 0);
        ASSERT_TRUE(work.IsFileOpen());
        const char table[] = "a table";
        ASSERT_GE(work.AddResourceData(table, sizeof table, 0x54424C20, 1), 0);
    }
    EXPECT_TRUE(fs::exists(dir / "Mod4000.rsc"));
    EXPECT_TRUE(IsEmptyFolder(program.path())) << "something was written into the program folder";

    // A folder that does not fit is no folder, not a shorter one.
    char small[10];
    // Ten bytes cannot hold the path, so the call fails and leaves an empty string that no caller
    // can mistake for a folder.
    EXPECT_EQ(GetPrefsPath(small, sizeof small), 0);
    EXPECT_EQ(small[0], '\0');
}

// Where the user's data folder cannot be made, nothing of the user's is
// kept: not in the program folder, which could take it, and not in the
// current folder either; the preferences and the saved work are refused.
TEST_F(PrefsTest, WithoutTheUsersDataFolderNothingIsKeptAnywhere)
{
    kvtest::TempDir elsewhere;
    // A plain file takes the name the data folder needs, so the folder cannot be created.
    elsewhere.write("KvRovar", "in the way");
    const char* before = std::getenv("XDG_DATA_HOME");
    // Copied before setenv, which may make the pointer from getenv invalid.
    const std::string saved = before ? before : "";
    setenv("XDG_DATA_HOME", elsewhere.str().c_str(), 1);
    const fs::path cwd = fs::current_path();
    // With the program folder as current folder, a stray write by relative path would land there
    // too, and one check covers both places.
    fs::current_path(program.path());

    char buffer[1024];
    EXPECT_EQ(GetPrefsPath(buffer, sizeof buffer), 0);
    EXPECT_EQ(prefs.Save(), 0);
    // An empty path, not the base folder, so that callers have nothing to build a file name on.
    EXPECT_EQ(UserPrefsPath("Ann"), "");
    {
        CResFile work(4000, nullptr, 1, 0, 0);
        EXPECT_FALSE(work.IsFileOpen());
        EXPECT_EQ(work.GetPath(), "");
    }
    // The text names the path that could not be made, so the user can tell what is in the way.
    EXPECT_NE(WorkCannotBeKeptText().find(elsewhere.str() + "/KvRovar"), std::string::npos)
        << WorkCannotBeKeptText();

    // The current folder and the variable are put back before the last checks, because the final
    // one expects the text to be empty again.
    fs::current_path(cwd);
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
    EXPECT_TRUE(IsEmptyFolder(program.path())) << "something was written into the program folder";
    EXPECT_EQ(kvtest::TempDir::read(elsewhere / "KvRovar"), "in the way");
    EXPECT_EQ(WorkCannotBeKeptText(), "") << "the folder is there again";
}

// Older versions kept the user's files in the program folder: each is taken
// over the first time it is needed, and the old one stays as it was.
TEST_F(PrefsTest, FilesFromTheProgramFolderAreTakenOverOnce)
{
    // Speeds 9 and 11 tell the two old files apart after they have been taken over.
    const std::vector<uint8_t> machine = MadeFile(9);
    const std::vector<uint8_t> ann = MadeFile(11);
    program.write("Zudur.PRF", std::string(machine.begin(), machine.end()));
    program.write("Zudur.ini", "[User List]\nAnn=kids\\ann\n");
    program.write("kids/ann/Zudur.PRF", std::string(ann.begin(), ann.end()));
    const char table[] = "the class's table";
    {
        CResFile old(4000, "Mod4000.rsc", 0, 0, 0);
        ASSERT_TRUE(old.IsFileOpen());
        ASSERT_GE(old.AddResourceData(table, sizeof table, 0x54424C20, 1), 0);
    }
    // Path and content of each file in the program folder, compared at the end to show that taking
    // over copies and does not move.
    std::map<std::string, std::string> before;
    for (const auto& entry : fs::recursive_directory_iterator(program.path()))
        if (entry.is_regular_file())
            before[entry.path().string()] = kvtest::TempDir::read(entry.path());

    // One Load both copies the old file into the user's folder and reads it.
    prefs.Load();
    EXPECT_EQ(prefs.m_nScanSpeed, 9);
    EXPECT_EQ(app.m_AppPrefs[3], 103);
    EXPECT_EQ(ReadBytes(File()), machine);

    // The user list comes along, and with it the user's own folder.
    EXPECT_EQ(UserPrefsPath("Ann"), dir.str() + "/kids\\ann");
    uint8_t record[CCorPrefs::kRecordSize];
    ASSERT_EQ(prefs.Read(UserPrefsPath("Ann").c_str(), record), 1);
    EXPECT_EQ(platform::LoadU16LE(&record[28]), 11u);
    EXPECT_TRUE(fs::exists(dir / "kids" / "ann" / "Zudur.PRF"));

    {
        CResFile work(4000, nullptr, 1, 0, 0);
        ASSERT_TRUE(work.IsFileOpen());
        // The table can be read through the new object although it was stored through the old one,
        // so the content came along with the file.
        Handle h = work.GetResource(0x54424C20, 1);
        ASSERT_TRUE(h);
        EXPECT_STREQ(static_cast<const char*>(DerefHandle(h)), table);
    }
    EXPECT_TRUE(fs::exists(dir / "Mod4000.rsc"));

    // Once taken over, the old place is not read again.
    const std::vector<uint8_t> later = MadeFile(13);
    program.write("Zudur.PRF", std::string(later.begin(), later.end()));
    // The test changes this file itself, so the snapshot is updated; any other difference at the
    // end is a failure.
    before[(program / "Zudur.PRF").string()] = std::string(later.begin(), later.end());
    prefs.m_nScanSpeed = 1;
    prefs.Load();
    // 9 comes from the user's own copy: 13 would mean the old place was read again, and 1 that
    // nothing was loaded.
    EXPECT_EQ(prefs.m_nScanSpeed, 9);

    prefs.m_nScanSpeed = 21;
    ASSERT_EQ(prefs.Save(), 1);
    std::map<std::string, std::string> after;
    for (const auto& entry : fs::recursive_directory_iterator(program.path()))
        if (entry.is_regular_file())
            after[entry.path().string()] = kvtest::TempDir::read(entry.path());
    EXPECT_EQ(after, before) << "the program folder changed";
}

// The user's folder comes from the user list; no entry and no name may lead
// out of the user's data folder.
TEST_F(PrefsTest, UserFoldersStayInsideTheUsersDataFolder)
{
    std::string base = dir.str() + "/";
    // The entries try to get out with backslashes, with slashes behind a valid folder, with a path
    // from the root, with a drive letter, and with a user name that is itself two dots.
    dir.write("Zudur.ini", "[User List]\n"
                           "Ann=kids\\ann\n"
                           "Up=..\\..\\etc\n"
                           "Deep=kids/../../x\n"
                           "Root=/etc\n"
                           "Drive=C:\\Windows\n"
                           "..=..\n");
    struct Case
    {
        const char* user;
        std::string folder;
    };
    for (const Case& c :
         {Case{"Ann", base + "kids\\ann"}, Case{"Up", base}, Case{"Deep", base}, Case{"Root", base},
          Case{"Drive", base}, Case{"..", base}, Case{"Nobody", base}}) {
        EXPECT_EQ(UserPrefsPath(c.user), c.folder) << c.user;
        // The hook owns a copy of the name and does not depend on the loop's case.
        GetCoreGlobals().currentUser = [u = std::string(c.user)] { return u; };
        char name[64];
        char path[1024];
        // The return value is not checked; what counts is that both ways of asking give the same
        // folder.
        app.GetCurrentUserAndPath(name, sizeof name, path, sizeof path);
        EXPECT_EQ(std::string(path), c.folder) << c.user;
    }
}

// --- the product's machine-wide settings ---------------------------------------

class ProductPrefsTest : public ::testing::Test
{
protected:
    // The names are set through a static call and hold beyond this object, so the destructor
    // clears them and removes the ini section a test may have written.
    ProductPrefsTest() { CMathPrefs::SetApplicationProfile("Orvane", "Kavoro Zudur Demo"); }
    ~ProductPrefsTest() override
    {
        CMathPrefs::SetApplicationProfile({}, {});
        platform::DeleteProfileSection("Mavo.INI", "1.01");
    }
    // The names of the settings come from the program's string table. Where it is absent, the
    // tests that need them are skipped.
    static bool HaveNames() { return platform::HasProgramString(61227); }

    kvtest::TempDir dir;
};

TEST_F(ProductPrefsTest, InstallPathIsAlwaysTheProgramFolder)
{
    if (!HaveNames())
        GTEST_SKIP() << "the string table has no names for the product settings";
    auto& reg = platform::Registry::Default();
    // The key is made of the two names given to SetApplicationProfile and the version.
    const char* key = "Software\\Orvane\\Kavoro Zudur Demo\\1.01";
    // A wrong folder on purpose: the read below must prefer the module folder to it.
    ASSERT_TRUE(reg.SetString(platform::RegRoot::LocalMachine, key, "Install Path", "/elsewhere/"));
    ASSERT_TRUE(reg.SetString(platform::RegRoot::LocalMachine, key, "Resource Path", "/res"));
    CPeltraPrefs prefs;
    prefs.SetModuleFolder(dir.str() + "/");
    prefs.Reset();
    prefs.Read();
    EXPECT_EQ(prefs.GetInstallPath(), dir.str() + "/");
    EXPECT_EQ(prefs.m_strResourcePath, "/res");
    EXPECT_EQ(prefs.m_strDataPath, "/res\\Data\\");
    EXPECT_EQ(prefs.GetCurrentUser(), "Guest");
    // Writing replaces the registry's wrong folder with the real one.
    prefs.Write();
    EXPECT_EQ(reg.GetString(platform::RegRoot::LocalMachine, key, "Install Path").value_or(""),
              dir.str() + "/");
    // The default registry is shared between tests, so these values must not stay behind for the
    // next one.
    reg.DeleteValue(platform::RegRoot::LocalMachine, key, "Install Path");
    reg.DeleteValue(platform::RegRoot::LocalMachine, key, "Resource Path");
}

TEST_F(ProductPrefsTest, OldIniSettingsAreImportedOnce)
{
    if (!HaveNames())
        GTEST_SKIP() << "the string table has no names for the product settings";
    auto& reg = platform::Registry::Default();
    const char* key = "Software\\Orvane\\Kavoro Zudur Demo\\1.01";
    reg.DeleteValue(platform::RegRoot::LocalMachine, key, "Install Path");
    // The old settings lie in a section named after the version.
    ASSERT_TRUE(platform::WriteProfileValue("Mavo.INI", "1.01", "Resource Path", "/old/res"));
    CPeltraPrefs prefs;
    prefs.SetModuleFolder(dir.str() + "/");
    prefs.Reset();
    prefs.Read();
    EXPECT_EQ(prefs.m_strResourcePath, "/old/res");
    // The value must also be stored in the registry, not just held in memory, so that later reads
    // no longer need the ini file.
    EXPECT_EQ(reg.GetString(platform::RegRoot::LocalMachine, key, "Resource Path").value_or(""),
              "/old/res");
    reg.DeleteValue(platform::RegRoot::LocalMachine, key, "Install Path");
    reg.DeleteValue(platform::RegRoot::LocalMachine, key, "Resource Path");
}

TEST_F(ProductPrefsTest, MissingNamesGiveDefaultsAndRefuseWrites)
{
    CMathPrefs prefs;
    std::string out;
    // No names are found for the numbers 1 and 2, so the read falls back to the given text and the
    // write has no place to go.
    prefs.GetString(out, 1, 2, "fallback");
    EXPECT_EQ(out, "fallback");
    EXPECT_FALSE(prefs.WriteString(1, 2, "x"));
}

TEST_F(ProductPrefsTest, CurrentUserRootMeansTheApplicationProfile)
{
    CMathPrefs prefs(platform::RegRoot::CurrentUser);
    EXPECT_EQ(prefs.GetMode(), CMathPrefs::kProfile);
    // A storage kind given outright wins, although the root is still the current user.
    prefs.SetStorage(CMathPrefs::kIniFile, platform::RegRoot::CurrentUser, "x.ini");
    EXPECT_EQ(prefs.GetMode(), CMathPrefs::kIniFile);
    prefs.SetStorage(CMathPrefs::kRegistry, platform::RegRoot::LocalMachine, nullptr);
    EXPECT_EQ(prefs.GetMode(), CMathPrefs::kRegistry);
}

} // namespace
