// Typed resource files: layout, gaps and compaction, byte order, refusal of
// corrupt files, saves that survive a failure at any step, and two users of
// one file.

#include "runtime_fixture.h"

#include "engine/runtime/CResFile.h"
#include "engine/runtime/MemoryHandles.h"
#include "platform/byteorder.h"
#include "platform/files.h"
#include "tools/reswriter/RscWriter.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sys/stat.h>

namespace {

// Two types let a test store the same id twice, since a record is known by type and id together.
constexpr uint32_t kData = MakeRscType("data");
constexpr uint32_t kText = MakeRscType("text");

std::vector<uint8_t> Bytes(const std::string& s)
{
    return {s.begin(), s.end()};
}

// The handle belongs to the caller. The tests free it with DisposeHandle, except where AddResource
// has accepted it.
Handle HandleOf(const std::string& s)
{
    Handle h = NewHandle(uint32_t(s.size()));
    std::memcpy(DerefHandle(h), s.data(), s.size());
    return h;
}

using Records = std::map<std::pair<uint32_t, int16_t>, std::vector<uint8_t>>;

// Every record as the file's reader sees it.
Records ReadAll(CResFile& file)
{
    // Keyed by type and id, so two results compare equal whatever order the records lie in. Each
    // record goes through ReadResource, which also checks that the size in the layout is enough
    // for the read.
    Records out;
    for (const CResFile::Entry& e : file.GetLayout().entries) {
        std::vector<uint8_t> buffer(e.size);
        EXPECT_EQ(file.ReadResource(buffer.data(), int32_t(buffer.size()), e.type, e.id), kRscOk);
        out[{e.type, e.id}] = buffer;
    }
    return out;
}

class ResFileTest : public kvtest::EngineTest
{
protected:
    ResFileTest()
    {
        // Open passes a module number and no name, so the file object works out the path itself.
        // With this folder installed, module 4000 becomes the Mod4000.rsc that Path gives by
        // default.
        GetCoreGlobals().installPath = [this] { return dir.str() + "/"; };
    }

    std::string Path(const std::string& name = "Mod4000.rsc") { return dir.str() + "/" + name; }

    // Reads the disk and not the view an open CResFile holds, so a test can tell what was really
    // saved.
    std::vector<uint8_t> FileBytes(const std::string& name = "Mod4000.rsc")
    {
        std::vector<uint8_t> out;
        platform::ReadWholeFile(Path(name), out);
        return out;
    }

    void WriteFile(const std::vector<uint8_t>& bytes, const std::string& name = "Mod4000.rsc")
    {
        // A failed ASSERT_TRUE leaves this helper but not the test that called it, which goes on
        // with the failure recorded.
        ASSERT_TRUE(platform::WriteFileAtomic(Path(name), bytes));
    }

    std::unique_ptr<CResFile> Open(bool readOnly = false)
    {
        // The last argument asks for read-only. Holding the object by pointer lets a test close
        // the file at a chosen point with reset, which matters because closing can itself write.
        return std::make_unique<CResFile>(4000, nullptr, 1, 0, readOnly ? 1 : 0);
    }

    // The file's header fields.
    uint32_t Header(int word)
    {
        // Word 0 is the offset of the map, word 1 its size in bytes and word 2 the number of
        // records, all little-endian; the tag follows at byte 12. A file shorter than the 16-byte
        // header gives 0.
        const std::vector<uint8_t> bytes = FileBytes();
        return bytes.size() >= 16 ? platform::LoadU32LE(bytes.data() + 4 * word) : 0;
    }
    std::string Tag()
    {
        const std::vector<uint8_t> bytes = FileBytes();
        return bytes.size() >= 16 ? std::string(bytes.begin() + 12, bytes.begin() + 16) : "";
    }
};

// --- the edge cases ------------------------------------------------------------------------

TEST_F(ResFileTest, EdgeCases)
{
    struct Case
    {
        const char* name;
        std::function<void()> run;
    };
    // A failed ASSERT inside a lambda ends that case alone, and the loop below goes on with the
    // next one.
    const Case cases[] = {
        {"a missing file is created with the empty header",
         [&] {
             auto f = Open();
             EXPECT_TRUE(f->IsFileOpen());
             EXPECT_EQ(FileBytes().size(), 16u);
             // With no records the map is empty and starts where the header ends, at 16, which is
             // also the file size.
             EXPECT_EQ(Header(0), 16u);
             EXPECT_EQ(Header(1), 0u);
             EXPECT_EQ(Header(2), 0u);
             EXPECT_EQ(Tag(), "  CP");
         }},
        {"a read-only open never creates a file",
         [&] {
             auto f = Open(true);
             EXPECT_FALSE(f->IsFileOpen());
             EXPECT_EQ(f->GetLastStatus(), kRscFileNotFound);
             EXPECT_FALSE(platform::FileExists(Path()));
         }},
        {"a read-only open of an empty file writes nothing and refuses writes",
         [&] {
             WriteFile({});
             auto f = Open(true);
             EXPECT_TRUE(f->IsFileOpen());
             EXPECT_EQ(f->AddResourceData("x", 1, kData, 1), kRscReadOnly);
             // The file is closed before its bytes are checked, so that anything written at close
             // would show up too.
             f.reset();
             EXPECT_TRUE(FileBytes().empty());
         }},
        {"a file shorter than the header starts again empty",
         [&] {
             WriteFile(Bytes("short"));
             auto f = Open();
             // Five bytes cannot hold a header, and this counts as a new file, not a corrupt one:
             // the status is ok and the old bytes are replaced.
             EXPECT_EQ(f->GetLastStatus(), kRscOk);
             EXPECT_EQ(FileBytes().size(), 16u);
         }},
        {"an unknown module without a name is refused",
         [&] {
             CResFile f(4001, nullptr, 1, 0, 0);
             EXPECT_EQ(f.GetLastStatus(), kRscBadModule);
             EXPECT_FALSE(f.IsFileOpen());
             EXPECT_EQ(f.AddResourceData("x", 1, kData, 1), kRscNotOpen);
             EXPECT_EQ(f.GetResource(kData, 1), nullptr);
         }},
        {"a second record under one type and id, or one handle twice, is a duplicate",
         [&] {
             auto f = Open();
             Handle h = HandleOf("one");
             ASSERT_EQ(f->AddResource(h, kData, 1), kRscOk);
             Handle other = HandleOf("two");
             EXPECT_EQ(f->AddResource(other, kData, 1), kRscDuplicate);
             // The id 2 is free; what is refused is the handle, which already stands in the map
             // under id 1.
             EXPECT_EQ(f->AddResource(h, kData, 2), kRscDuplicate);
             EXPECT_EQ(f->AddResourceData("two", 3, kData, 1), kRscDuplicate);
             EXPECT_EQ(f->AddResource(nullptr, kData, 3), kRscBadHandle);
             ::DisposeHandle(other);
         }},
        {"a missing record is an error",
         [&] {
             auto f = Open();
             char buffer[4];
             EXPECT_EQ(f->ReadResource(buffer, 4, kData, 9), kRscNotFound);
             EXPECT_EQ(f->GetResource(kData, 9), nullptr);
             EXPECT_FALSE(f->HasResource(kData, 9));
             Handle stray = HandleOf("x");
             // A handle the file does not know gets different codes from different calls: not
             // found from size, change and detach, not in map from remove, and bad handle from
             // release.
             EXPECT_EQ(f->GetResourceSize(stray), kRscNotFound);
             EXPECT_EQ(f->ChangeResource(stray), kRscNotFound);
             EXPECT_EQ(f->RemoveResource(stray), kRscHandleNotInMap);
             EXPECT_EQ(f->ReleaseResource(stray), kRscBadHandle);
             EXPECT_EQ(f->DetachResource(stray), kRscNotFound);
             // The first id is above the last, which is reported as an error and not taken as an
             // empty range.
             EXPECT_EQ(f->RemoveRange(kData, 5, 4), kRscBadRange);
             ::DisposeHandle(stray);
         }},
        {"a buffer one byte too small reads nothing",
         [&] {
             auto f = Open();
             ASSERT_EQ(f->AddResourceData("abcd", 4, kData, 1), kRscOk);
             // The dashes show whether a refused read touched the buffer: a partial copy would
             // leave "abc-".
             char buffer[4] = {'-', '-', '-', '-'};
             EXPECT_EQ(f->ReadResource(buffer, 3, kData, 1), kRscBufferTooSmall);
             EXPECT_EQ(std::string(buffer, 4), "----");
             EXPECT_EQ(f->ReadResource(buffer, 4, kData, 1), kRscOk);
             EXPECT_EQ(std::string(buffer, 4), "abcd");
         }},
        {"a removed record's gap takes the next smaller record; the map stays sorted",
         [&] {
             auto f = Open();
             ASSERT_EQ(f->AddResourceData("aaaaaaaa", 8, kData, 1), kRscOk);
             ASSERT_EQ(f->AddResourceData("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                                          52, kData, 2),
                       kRscOk);
             ASSERT_EQ(f->AddResourceData("cccccccccccccccccccccccccccccccccccccccccccccccccccccc"
                                          "cccccccccccccccccccccccccccccccccccccccccccccccccccccc",
                                          108, kData, 3),
                       kRscOk);
             Handle one = f->GetResource(kData, 1);
             // A successful remove hands the handle over to the caller, who has to dispose of it.
             ASSERT_EQ(f->RemoveResource(one), kRscOk);
             ::DisposeHandle(one);
             // The records lie at 16, 24 and 76, so removing the first frees 16 to 24. The four
             // new bytes go there, and the other two stay put. The new entry comes first although
             // it was added last, because entries are sorted by offset.
             ASSERT_EQ(f->AddResourceData("dddd", 4, kData, 4), kRscOk);
             const auto& e = f->GetLayout().entries;
             ASSERT_EQ(e.size(), 3u);
             EXPECT_EQ(e[0].id, 4);
             EXPECT_EQ(e[0].offset, 16u);
             EXPECT_EQ(e[1].offset, 24u);
             EXPECT_EQ(e[2].offset, 76u);
         }},
        {"a record that grows moves and leaves a gap; one that shrinks stays",
         [&] {
             auto f = Open();
             const std::string tail(1000, 't');
             ASSERT_EQ(f->AddResourceData("0123456789012345678901234567890123456789", 40, kData, 1),
                       kRscOk);
             // The first record fills 16 to 56 and this one 56 to 1056, so the first has no room
             // to grow in place.
             ASSERT_EQ(f->AddResourceData(tail.data(), 1000, kText, 1), kRscOk);
             Handle h = f->GetResource(kData, 1);
             ASSERT_EQ(SetHandleSize(h, 44), 0);
             std::memcpy(DerefHandle(h), "grown-grown-grown-grown-grown-grown-grown!!!", 44);
             ASSERT_EQ(f->ChangeResource(h), kRscOk);
             // This reference points into the entry list, so it is used just until the next
             // change; after that the test asks for the entry again.
             const CResFile::Entry& moved = f->GetLayout().entries.back();
             EXPECT_EQ(moved.id, 1);
             EXPECT_EQ(moved.type, kData);
             // 44 bytes do not fit the old 40, so the record goes to the end of the data at 1056.
             // The text record stays at 56, with the gap in front of it.
             EXPECT_EQ(moved.offset, 1056u);
             EXPECT_EQ(f->GetLayout().entries.front().offset, 56u);
             EXPECT_EQ(f->GetResourceSize(h), 44);
             // Five bytes fit in the 44 the record now has, so it keeps its offset, though the gap
             // at 16 could hold it too.
             ASSERT_EQ(SetHandleSize(h, 5), 0);
             std::memcpy(DerefHandle(h), "small", 5);
             ASSERT_EQ(f->ChangeResource(h), kRscOk);
             EXPECT_EQ(f->GetLayout().entries.back().offset, 1056u);
             char buffer[5];
             EXPECT_EQ(f->ReadResource(buffer, 5, kData, 1), kRscOk);
             EXPECT_EQ(std::string(buffer, 5), "small");
         }},
        {"closing a file with gaps leaves the blocks contiguous and the map last",
         [&] {
             {
                 // The records lie at 16, 21 and 27. Removing the first two leaves the third at 27
                 // while the file is open; closing moves it to 16, so the map starts at 21 and its
                 // single 20-byte entry ends the file at 41.
                 auto f = Open();
                 ASSERT_EQ(f->AddResourceData("first", 5, kData, 1), kRscOk);
                 ASSERT_EQ(f->AddResourceData("second", 6, kData, 2), kRscOk);
                 ASSERT_EQ(f->AddResourceData("third", 5, kData, 3), kRscOk);
                 ASSERT_EQ(f->RemoveRange(kData, 1, 2), kRscOk);
                 EXPECT_EQ(f->GetLayout().entries[0].offset, 27u);
             }
             EXPECT_EQ(Header(0), 21u);
             EXPECT_EQ(FileBytes().size(), 21u + 20u);
             auto f = Open(true);
             EXPECT_EQ(f->GetLayout().entries[0].offset, 16u);
             EXPECT_EQ(ReadAll(*f), (Records{{{kData, 3}, Bytes("third")}}));
         }},
        {"a tag that is neither byte order is refused",
         [&] {
             std::vector<uint8_t> bytes = reswriter::RscFileWriter().Build();
             // The rest of the built file is valid, so the tag is the one reason for the refusal.
             std::memcpy(bytes.data() + 12, "XXXX", 4);
             WriteFile(bytes);
             auto f = Open();
             EXPECT_EQ(f->GetLastStatus(), kRscNoMap);
             EXPECT_EQ(f->AddResourceData("x", 1, kData, 1), kRscNoMap);
             f.reset();
             EXPECT_EQ(FileBytes(), bytes);
         }},
        {"an unwritable file opens for reading and refuses changes",
         [&] {
             reswriter::RscFileWriter w;
             w.Add(kData, 1, Bytes("kept"));
             WriteFile(w.Build());
             ::chmod(Path().c_str(), 0444);
             if (::access(Path().c_str(), W_OK) == 0)
                 return; // running as a user who may write anything
             // Open asks for write access here, so the read-only status comes from the file's
             // permissions and not from the argument.
             auto f = Open();
             EXPECT_TRUE(f->IsFileOpen());
             EXPECT_EQ(f->AddResourceData("x", 1, kData, 2), kRscReadOnly);
             EXPECT_EQ(ReadAll(*f), (Records{{{kData, 1}, Bytes("kept")}}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a file. The chmod after the run gives back the write permission
        // that the unwritable case takes away.
        std::remove(Path().c_str());
        c.run();
        ::chmod(Path().c_str(), 0644);
    }
}

// --- byte order ----------------------------------------------------------------------------

TEST_F(ResFileTest, BigEndianFileReadsSwappedAndIsRewrittenNative)
{
    reswriter::RscFileWriter w(true);
    w.Add(kText, 7, Bytes("hello"));
    w.Add(kData, -3, Bytes("big"));
    WriteFile(w.Build());
    {
        auto f = Open();
        ASSERT_EQ(f->GetLastStatus(), kRscOk);
        EXPECT_EQ(ReadAll(*f),
                  (Records{{{kText, 7}, Bytes("hello")}, {{kData, -3}, Bytes("big")}}));
        EXPECT_EQ(f->GetLayout().entries[0].attributes & kRscNativeOrder, 0);
        // This single add has the file rewritten under the native tag. The old records keep their
        // bytes and their clear native-order flag, so the flag has to be looked at for each record
        // and not once for the file.
        ASSERT_EQ(f->AddResourceData("new", 3, kData, 1), kRscOk);
    }
    EXPECT_EQ(Tag(), "  CP");
    auto f = Open(true);
    EXPECT_EQ(ReadAll(*f), (Records{{{kText, 7}, Bytes("hello")},
                                    {{kData, -3}, Bytes("big")},
                                    {{kData, 1}, Bytes("new")}}));
    // The records kept from the big-endian file still say so.
    EXPECT_EQ(f->GetLayout().entries[0].attributes & kRscNativeOrder, 0);
    EXPECT_EQ(f->GetLayout().entries[2].attributes, kRscNativeOrder);
}

// --- corrupt files ---------------------------------------------------------------------------

TEST_F(ResFileTest, CorruptMapsAreRefusedAndLeftAlone)
{
    reswriter::RscFileWriter w;
    w.Add(kData, 1, Bytes("aaaa"));
    w.Add(kData, 2, Bytes("bbbb"));
    // Records of four bytes at 16 and 20 put the map at 24, with two entries of 20 bytes. Within
    // an entry the id comes first, the offset is at byte 8 and the size at byte 12; the cases
    // below are built on these positions.
    const std::vector<uint8_t> good = w.Build(); // map at 24, entries at 16 and 20
    ASSERT_EQ(good.size(), 24u + 40u);
    struct Case
    {
        const char* name;
        size_t at;
        uint32_t value;
    };
    // Each case changes one field. A map offset of 25 ends at 65 in a file of 64 bytes; a size of
    // 5 for the second record ends at 25, past the map's start at 24; an offset of 18 falls inside
    // the first record, which runs to 20. The huge count times 20 wraps to 0 in 32 bits, and must
    // be refused all the same.
    const Case cases[] = {
        {"map size is not 20 per record", 4, 41},
        {"count does not match the map", 8, 3},
        {"map reaches past the end", 0, 25},
        {"map offset inside the header", 0, 8},
        {"record before the data", 24 + 8, 4},
        {"record reaching into the map", 24 + 20 + 12, 5},
        {"records overlap", 24 + 20 + 8, 18},
        {"records out of order", 24 + 8, 20},
        {"records share a type and id", 24 + 20, 1},
        {"huge count", 8, 0x80000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        // The id is a 16-bit field, so a 32-bit store would also overwrite the two bytes after it.
        if (c.at == 24 + 20)
            platform::StoreU16LE(bytes.data() + c.at, uint16_t(c.value));
        else
            platform::StoreU32LE(bytes.data() + c.at, c.value);
        WriteFile(bytes);
        {
            // The object goes out of scope before the bytes are compared, so the close is covered
            // as well as the refused calls.
            auto f = Open();
            EXPECT_EQ(f->GetLastStatus(), kRscNoMap);
            EXPECT_EQ(f->GetResource(kData, 1), nullptr);
            EXPECT_FALSE(f->HasResource(kData, 1));
            EXPECT_EQ(f->AddResourceData("x", 1, kData, 3), kRscNoMap);
            EXPECT_EQ(f->Compact(), kRscNoMap);
        }
        EXPECT_EQ(FileBytes(), bytes) << "a refused file is never written";
    }
    WriteFile(good);
    // The unchanged file opens, which shows that the refusals came from the altered fields.
    auto f = Open();
    EXPECT_EQ(f->GetLastStatus(), kRscOk);
}

// --- failures while saving -------------------------------------------------------------------

// Fails the n-th file step from now on (1 = the next one).
class FailingIo : public CResFileIo
{
public:
    // With 0 nothing fails, because steps is already 1 at the first comparison.
    int failAt = 0;
    int steps = 0;
    // EIO stands for a plain failure. The disk-full test sets ENOSPC instead, which gets the save
    // a second try.
    int error = EIO;

    bool Fail()
    {
        // Counts each step, failed or not, and matches one number exactly, so the steps after the
        // failed one work again.
        if (++steps != failAt)
            return false;
        errno = error;
        return true;
    }
    int CreateTemp(const std::string& folder, const std::string& name, std::string& path) override
    {
        return Fail() ? -1 : CResFileIo::CreateTemp(folder, name, path);
    }
    bool Write(int fd, const void* data, size_t size) override
    {
        // Fail comes first, so a failing step does nothing on disk: there is no half-written data
        // to account for.
        return !Fail() && CResFileIo::Write(fd, data, size);
    }
    bool Sync(int fd) override { return !Fail() && CResFileIo::Sync(fd); }
    bool Rename(const std::string& from, const std::string& to) override
    {
        return !Fail() && CResFileIo::Rename(from, to);
    }
};

TEST_F(ResFileTest, EveryFailedStepOfASaveKeepsThePreviousRecords)
{
    using Operation = std::function<int16_t(CResFile&)>;
    struct Step
    {
        const char* name;
        Operation run;
    };
    const std::string big(300, 'g');
    // Each operation returns its status, and the loop below runs it against a freshly built file
    // for each step that can fail.
    const Step operations[] = {
        {"add", [](CResFile& f) { return f.AddResourceData("added", 5, kData, 10); }},
        {"grow",
         [&](CResFile& f) {
             Handle h = f.GetResource(kData, 1);
             // When the save fails, the handle keeps its new 300 bytes while the file still has
             // the old 3. The check afterwards therefore reads the file's records and not the
             // handle.
             SetHandleSize(h, uint32_t(big.size()));
             std::memcpy(DerefHandle(h), big.data(), big.size());
             return f.ChangeResource(h);
         }},
        {"shrink",
         [](CResFile& f) {
             Handle h = f.GetResource(kText, 2);
             SetHandleSize(h, 2);
             return f.ChangeResource(h);
         }},
        {"remove",
         [](CResFile& f) {
             Handle h = f.GetResource(kData, 3);
             const int16_t status = f.RemoveResource(h);
             // After a failed remove the handle still belongs to the file object, so it is freed
             // on success alone.
             if (status == kRscOk)
                 ::DisposeHandle(h);
             return status;
         }},
        {"remove range", [](CResFile& f) { return f.RemoveRange(kData, 0, 100); }},
        {"compact", [](CResFile& f) { return f.Compact(); }},
    };
    for (const Step& op : operations) {
        SCOPED_TRACE(op.name);
        bool succeeded = false;
        // Fails step 1, then step 2 and so on. Once n is larger than the number of steps the
        // operation takes, nothing fails, the operation succeeds and the loop ends; 100 is just an
        // upper bound.
        for (int n = 1; n < 100 && !succeeded; ++n) {
            SCOPED_TRACE(n);
            std::remove(Path().c_str());
            Records before;
            {
                auto f = Open();
                ASSERT_EQ(f->AddResourceData("one", 3, kData, 1), kRscOk);
                ASSERT_EQ(f->AddResourceData("two-two", 7, kText, 2), kRscOk);
                ASSERT_EQ(f->AddResourceData("three", 5, kData, 3), kRscOk);
                Handle two = f->GetResource(kText, 2);
                ASSERT_EQ(f->RemoveResource(two), kRscOk);
                ::DisposeHandle(two);
                // The removed record filled 19 to 26 and the new one takes 19 to 22. Four bytes
                // stay free, which gives the compact operation something to do.
                ASSERT_EQ(f->AddResourceData("two", 3, kText, 2), kRscOk); // into the gap
                before = ReadAll(*f);
                const std::vector<uint8_t> fileBefore = FileBytes();

                FailingIo io;
                io.failAt = n;
                // Declared after f, so it ends before f closes, and the save made by closing is
                // not counted or failed.
                ScopedResFileIo scope(io);
                const int16_t status = op.run(*f);
                if (status == kRscOk) {
                    succeeded = true;
                    // Shows that the operation really went through the replaced file steps;
                    // otherwise success at n = 1 would prove nothing.
                    EXPECT_GT(io.steps, 1);
                    continue;
                }
                EXPECT_EQ(FileBytes(), fileBefore);
                EXPECT_EQ(ReadAll(*f), before) << "the failed object still sees the old records";
            }
            // Compares records and not bytes, because closing the first object may have closed the
            // gap and moved blocks.
            auto again = Open(true);
            EXPECT_EQ(ReadAll(*again), before);
        }
        EXPECT_TRUE(succeeded);
    }
    // No temporary file is left behind.
    std::vector<std::string> names;
    // Between rounds just the resource file is removed, so a temporary file left by any earlier
    // failure would still be here.
    for (const auto& item : std::filesystem::directory_iterator(dir.str()))
        names.push_back(item.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Mod4000.rsc"});
}

TEST_F(ResFileTest, ADiskFullSaveIsTriedAgainOnTheClosedUpFile)
{
    auto f = Open();
    const std::string big(1000, 'b');
    ASSERT_EQ(f->AddResourceData(big.data(), 1000, kData, 1), kRscOk);
    ASSERT_EQ(f->AddResourceData("x", 1, kData, 2), kRscOk);
    Handle big1 = f->GetResource(kData, 1);
    // The big record ran from 16 to 1016, so one byte of data now lies behind a gap of 1000.
    ASSERT_EQ(f->RemoveResource(big1), kRscOk);
    ::DisposeHandle(big1);

    // The first save of the add fails as a full disk would; the second one,
    // made after closing the gap, goes through.
    FailingIo io;
    io.failAt = 2;
    // Just one step reports the full disk, so the second try finds the steps working.
    io.error = ENOSPC;
    ScopedResFileIo scope(io);
    ASSERT_EQ(f->AddResourceData("new", 3, kData, 3), kRscOk);
    const auto& e = f->GetLayout().entries;
    ASSERT_EQ(e.size(), 2u);
    // Put into the gap, the new record would be at 16 with the old one still at 1016. Offsets 16
    // and 17 show that the gap was closed first and the new record added behind.
    EXPECT_EQ(e[0].offset, 16u);
    EXPECT_EQ(e[1].offset, 17u);
    EXPECT_EQ(ReadAll(*f), (Records{{{kData, 2}, Bytes("x")}, {{kData, 3}, Bytes("new")}}));
}

// --- two users of one file -----------------------------------------------------------------

TEST_F(ResFileTest, TwoUsersOfOneFileStayConsistent)
{
    auto a = Open();
    // Both objects are open on the same file before it has records, so whatever b knows of a's
    // records it must pick up later.
    auto b = Open();
    ASSERT_EQ(a->AddResourceData("from a", 6, kData, 1), kRscOk);
    ASSERT_EQ(a->AddResourceData("gap", 3, kData, 2), kRscOk);
    EXPECT_TRUE(b->HasResource(kData, 1));
    Handle loaded = b->GetResource(kData, 1);
    ASSERT_NE(loaded, nullptr);
    // b's record goes behind the two that a wrote, and a's next change has to keep it although a
    // did not make it.
    ASSERT_EQ(b->AddResourceData("from b", 6, kText, 5), kRscOk);

    // a closes the gap it made and goes away: every block moves.
    ASSERT_EQ(a->RemoveRange(kData, 1, 1), kRscOk);
    // The blocks at 22 and 25 move to 16 and 19. With the offsets it knew before, b would read the
    // wrong bytes, so the checks below need it to notice the change.
    a.reset();
    EXPECT_FALSE(b->HasResource(kData, 1));
    EXPECT_EQ(ReadAll(*b), (Records{{{kData, 2}, Bytes("gap")}, {{kText, 5}, Bytes("from b")}}));
    // The handle b loaded before is still b's to free.
    EXPECT_EQ(b->ReleaseResource(loaded), kRscOk);
    // This save has to build on the file as a left it; an old layout would bring back the removed
    // record or lose a moved one.
    ASSERT_EQ(b->AddResourceData("after", 5, kData, 9), kRscOk);
    b.reset();
    auto c = Open(true);
    EXPECT_EQ(ReadAll(*c), (Records{{{kData, 2}, Bytes("gap")},
                                    {{kText, 5}, Bytes("from b")},
                                    {{kData, 9}, Bytes("after")}}));
}

// A file is replaced through a short temporary name of its own, so a name
// as long as the folder allows is written, and nothing is left beside it.
TEST_F(ResFileTest, AFileWithTheLongestNameTheFolderAllowsIsWritten)
{
    // 255 bytes is the usual limit for one file name, so a temporary name made by adding to this
    // one could not be created.
    const std::string name(255, 'n');
    ASSERT_EQ(WriteWholeFile(Path(name), "table", 5, {}), kRscOk);
    // The first call creates the file and this one replaces it, with data of the same length so
    // that the content alone tells them apart.
    ASSERT_EQ(WriteWholeFile(Path(name), "again", 5, {}), kRscOk);
    EXPECT_EQ(FileBytes(name), Bytes("again"));
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(dir.str()))
        names.push_back(item.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{name});
}

// --- the layout helpers ------------------------------------------------------------------------

TEST(ResFileLayout, FreeSpaceAndCompaction)
{
    auto entry = [](uint32_t offset, uint32_t size) {
        CResFile::Entry e;
        e.offset = offset;
        e.size = size;
        return e;
    };
    struct Case
    {
        const char* name;
        std::vector<CResFile::Entry> entries;
        uint32_t mapOffset;
        uint32_t want;
        int64_t answer;
        bool compacted;
    };
    // An answer of -1 means that no gap fits. In the second case the gap from 16 to 20 holds
    // exactly the 4 bytes wanted; in the third, 16 to 18 is too small for 5 and 28 to 40 is taken.
    // The last two leave 5 and 6 free bytes out of the 100 between header and map: exactly 5 % is
    // left alone, more is closed up.
    const Case cases[] = {
        {"empty file", {}, 16, 4, -1, false},
        {"first gap that fits", {entry(20, 10), entry(40, 100)}, 140, 4, 16, false},
        {"second gap when the first is small", {entry(18, 10), entry(40, 100)}, 140, 5, 28, false},
        {"gap before the map", {entry(16, 100)}, 130, 10, 116, false},
        {"no gap fits, gaps at 5 % exactly", {entry(21, 95)}, 116, 10, -1, false},
        {"no gap fits, gaps above 5 %", {entry(22, 94)}, 116, 10, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CResFile::Layout layout;
        // A copy, because FindFreeSpace may move entries, and the original offsets are needed for
        // the comparison below.
        layout.entries = c.entries;
        layout.mapOffset = c.mapOffset;
        EXPECT_EQ(CResFile::FindFreeSpace(layout, c.want), c.answer);
        // Compaction is recognized by the first entry arriving at 16 from somewhere else; one that
        // began at 16 does not count. The empty check comes first, since the first case has no
        // entry to look at.
        EXPECT_EQ(!layout.entries.empty() && layout.entries[0].offset == 16 &&
                      c.entries[0].offset != 16,
                  c.compacted);
    }
}

} // namespace
