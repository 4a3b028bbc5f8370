/*
 * Checks the file helpers in temporary folders on the real file system: finding names written with
 * Windows separators and other letter case, making temporary files, replacing and copying files
 * whole, and locking them. The replacing tests look at the folder as well as the target, since new
 * content is first written to a temporary file beside it, and a failure must leave neither a
 * changed target nor a stray file.
 */
#include "platform/files.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using kvtest::TempDir;

TEST(Files, NativePathMapsSeparatorsDrivesAndCase)
{
    TempDir dir;
    dir.write("Data/Zudur0.RES", "x");
    const std::string root = dir.str();
    // The drive letter is dropped, repeated separators become one, and parts that exist take their
    // spelling from the disk. In the last case data still becomes Data, though what follows it
    // does not exist.
    struct Case
    {
        std::string in;
        std::string out;
    } cases[] = {
        {root + "\\data\\zudur0.res", root + "/Data/Zudur0.RES"},
        {"C:" + root + "\\DATA\\ZUDUR0.res", root + "/Data/Zudur0.RES"},
        {root + "//Data///Zudur0.RES", root + "/Data/Zudur0.RES"},
        // A name that does not exist keeps its spelling, so it can be created.
        {root + "\\data\\New\\File.TXT", root + "/Data/New/File.TXT"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::NativePath(c.in), c.out) << c.in;
}

TEST(Files, ExactCaseWinsOverOtherSpellings)
{
    TempDir dir;
    // This needs a case-sensitive file system, where these are two files; a search has to return
    // the one spelled as asked.
    dir.write("a.txt", "lower");
    dir.write("A.txt", "upper");
    EXPECT_EQ(platform::FindInFolder(dir.str(), "A.txt"), dir.str() + "/A.txt");
    EXPECT_EQ(platform::FindInFolder(dir.str(), "a.txt"), dir.str() + "/a.txt");
    EXPECT_EQ(platform::FindInFolder(dir.str(), "missing"), "");
}

TEST(Files, ExistenceTestsTellFilesFromFolders)
{
    TempDir dir;
    dir.write("Sub/File.bin", "1");
    EXPECT_TRUE(platform::FileExists(dir.str() + "\\SUB\\file.bin"));
    EXPECT_FALSE(platform::FileExists(dir.str() + "\\SUB"));
    EXPECT_TRUE(platform::DirectoryExists(dir.str() + "\\sub"));
    EXPECT_FALSE(platform::DirectoryExists(dir.str() + "\\sub\\file.bin"));
    EXPECT_FALSE(platform::FileExists(dir.str() + "/nothing"));
}

TEST(Files, TempFilesAreNewAndPrefixed)
{
    TempDir dir;
    std::string a = platform::MakeTempFile(dir.str(), "SNDxyz");
    std::string b = platform::MakeTempFile(dir.str(), "SND");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NE(a, b);
    std::string name = std::filesystem::path(a).filename().string();
    EXPECT_EQ(name.substr(0, 3), "SND");
    EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
    // The call creates the file and does not just name it, so a later call cannot be given the
    // same name.
    EXPECT_TRUE(std::filesystem::exists(a));
    EXPECT_EQ(platform::MakeTempFile(dir.str() + "/missing", "X"), "");
}

TEST(Files, AtomicWriteReplacesAndKeepsOldOnFailure)
{
    TempDir dir;
    std::string target = dir.str() + "/saved.dat";
    ASSERT_TRUE(platform::WriteFileAtomic(target, std::vector<uint8_t>{1, 2, 3}));
    ASSERT_TRUE(platform::WriteFileAtomic(target, std::vector<uint8_t>{4, 5}));
    std::vector<uint8_t> back;
    ASSERT_TRUE(platform::ReadWholeFile(target, back));
    EXPECT_EQ(back, (std::vector<uint8_t>{4, 5}));

    // A folder that cannot be written: the old file survives and the error says why.
    if (::geteuid() != 0) {
        ::chmod(dir.str().c_str(), 0555);
        // A replacement makes a new file in the folder, so the folder's mode stops it, not the
        // target's. Root is not held back by modes, hence the check above. The mode is put back
        // afterwards so that the folder can be cleared.
        std::string error;
        EXPECT_FALSE(platform::WriteFileAtomic(target, std::vector<uint8_t>{9}, &error));
        EXPECT_FALSE(error.empty());
        ::chmod(dir.str().c_str(), 0755);
        ASSERT_TRUE(platform::ReadWholeFile(target, back));
        EXPECT_EQ(back, (std::vector<uint8_t>{4, 5}));
    }
    // No temporary files are left behind.
    int count = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++count;
    }
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(platform::WriteFileAtomic(dir.str() + "/no/such/folder/x", nullptr, 0));
}

// A copy carries the target's name only once it is whole: a failed one
// leaves the old target as it was and no temporary file beside it.
TEST(Files, AtomicCopyReplacesTheTargetWholeOrNotAtAll)
{
    TempDir dir;
    std::string big(200000, '\0');
    // The changing pattern, which repeats after 256 bytes, makes a copy that is cut short or
    // partly left as zeros differ from its source.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    dir.write("from/source.res", big);
    dir.write("to/target.res", "old");
    const std::string target = dir.str() + "/to/target.res";
    struct Case
    {
        const char* what;
        std::string source;
        bool copied;
    } cases[] = {
        {"a file", dir.str() + "\\FROM\\Source.RES", true},
        {"a missing file", dir.str() + "/from/missing.res", false},
        {"a folder", dir.str() + "/from", false},
    };
    for (const Case& c : cases) {
        // Each round starts from the old content, so a failed copy is not judged by what an
        // earlier one wrote.
        dir.write("to/target.res", "old");
        std::string error;
        EXPECT_EQ(platform::CopyFileAtomic(c.source, target, &error), c.copied) << c.what;
        EXPECT_EQ(TempDir::read(target), c.copied ? big : "old") << c.what;
        EXPECT_EQ(error.empty(), c.copied) << c.what << ": " << error;
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir / "to"))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"target.res"}) << c.what;
    }
    EXPECT_FALSE(platform::CopyFileAtomic(dir.str() + "/from/source.res",
                                          dir.str() + "/no/such/folder/x.res"));
}

// A replacement removes what an interrupted replacement of the same file left
// beside it, once it is a minute old, and nothing else; its own temporary
// name stays short, so that a name as long as the folder allows is saved.
TEST(Files, AReplacementClearsWhatAnInterruptedOneLeft)
{
    TempDir dir;
    const std::string target = dir.str() + "/saved.dat";
    std::string temp;
    // This returns an open descriptor and fills in the path. Closing it leaves the file behind, as
    // an interrupted replacement would.
    const int fd = platform::CreateReplacementTemp(target, temp);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const std::string own = std::filesystem::path(temp).filename().string();
    EXPECT_EQ(own.rfind(".kvsave-", 0), 0u);
    std::string other;
    const int otherFd = platform::CreateReplacementTemp(dir.str() + "/other.dat", other);
    ASSERT_GE(otherFd, 0);
    ::close(otherFd);
    // A name with six characters straight after the prefix is cleared as well once it is old; the
    // longer tail two lines below does not fit that form and stays.
    dir.write(".kvsave-Ab3xZ9", "an older version's");
    dir.write("fresh-copy", "x");
    dir.write(".kvsave-toolongname", "not ours");
    std::filesystem::create_directory(dir.path() / (own.substr(0, own.size() - 6) + "Dir123"));
    // The last six characters differ between temporary files and the part before them goes with
    // the target, so this name counts as another one for saved.dat. It keeps its present time, and
    // being under a minute old it must stay.
    const std::string freshOwn = own.substr(0, own.size() - 6) + "New123";
    auto age = [&](const std::string& name) {
        const std::filesystem::path p = dir.path() / name;
        // Five minutes is well past the one-minute limit, so an aged file that survives does so
        // because of its name.
        std::filesystem::last_write_time(p, std::filesystem::last_write_time(p) -
                                                std::chrono::minutes(5));
    };
    age(own);
    age(std::filesystem::path(other).filename().string());
    age(".kvsave-Ab3xZ9");
    age(".kvsave-toolongname");
    dir.write(freshOwn, "a save under way");

    ASSERT_TRUE(platform::WriteFileAtomic(target, "new", 3));
    auto there = [&](const std::string& name) {
        return std::filesystem::exists(dir.path() / name);
    };
    EXPECT_FALSE(there(own));
    EXPECT_FALSE(there(".kvsave-Ab3xZ9"));
    EXPECT_TRUE(there(freshOwn)) << "a replacement under way";
    EXPECT_TRUE(there(std::filesystem::path(other).filename().string())) << "another file's";
    EXPECT_TRUE(there(".kvsave-toolongname"));
    EXPECT_TRUE(there(own.substr(0, own.size() - 6) + "Dir123")) << "a folder";
    EXPECT_TRUE(there("fresh-copy"));

    // 255 characters is the usual limit for a name on Linux, so a temporary name made by adding to
    // the target's would be too long here.
    const std::string longName = dir.str() + "/" + std::string(255, 'n');
    EXPECT_TRUE(platform::WriteFileAtomic(longName, "x", 1));
}

TEST(Files, LocksAreSharedByReadersAndHeldAloneByAWriter)
{
    using platform::FileLock;
    using R = FileLock::Result;
    kvtest::TempDir dir;
    const std::string path = dir.write("Zudur.PRF", "old").string();
    struct Case
    {
        bool firstExclusive;
        bool secondExclusive;
        R second;
    } cases[] = {
        {false, false, R::Locked},
        {false, true, R::Busy},
        {true, false, R::Busy},
        {true, true, R::Busy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.firstExclusive) + std::to_string(c.secondExclusive));
        // Both locks sit in one process and still shut each other out, so a lock belongs to its
        // FileLock object, not to the process. Their destructors have to release them, or a round
        // after an exclusive lock could not start.
        FileLock first;
        FileLock second;
        ASSERT_EQ(first.TryLock(path, c.firstExclusive, false), R::Locked);
        std::string error;
        EXPECT_EQ(second.TryLock(path, c.secondExclusive, false, &error), c.second);
        EXPECT_EQ(second.IsLocked(), c.second == R::Locked);
        if (c.second == R::Busy) {
            EXPECT_FALSE(error.empty());
        }
        first.Unlock();
        EXPECT_EQ(second.TryLock(path, c.secondExclusive, false), R::Locked);
    }

    // A file replaced while its old content is locked is locked afresh.
    FileLock old;
    ASSERT_EQ(old.TryLock(path, true, false), R::Locked);
    ASSERT_TRUE(platform::WriteFileAtomic(path, "new", 3));
    FileLock fresh;
    // The old lock is still held, but on a file that no longer has this name; the path now leads
    // to a new file that is not locked.
    EXPECT_EQ(fresh.TryLock(path, true, false), R::Locked);
    old.Unlock();

    const std::string missing = dir.str() + "/none.PRF";
    FileLock lock;
    // The last argument allows the file to be created: without it a missing file is reported and
    // not made, with it the file is made and locked.
    EXPECT_EQ(lock.TryLock(missing, false, false), R::Missing);
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(lock.TryLock(missing, true, true), R::Locked);
    EXPECT_TRUE(std::filesystem::exists(missing));
}
