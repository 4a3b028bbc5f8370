/*
 * Checks the list of file types kept in a 'FIL' resource, the check of a file against that list,
 * and the open and save choosers built on both. The lists are put together in memory by FileTypes.
 * The chooser tests write them into a resource file, queue answers in a scripted dialog, and only
 * then construct CImportExport, whose constructor runs the chooser. Afterwards they read back the
 * path, the type, the message log and the remembered type. The check counts types from 0, while
 * the chooser and the remembered record count from 1.
 */
#include "../../engine/runtime/runtime_fixture.h"
#include "engine/runtime/CResFile.h"
#include "labs/rovar/files/FileTypes.h"
#include "labs/rovar/files/ImportExport.h"
#include "platform/byteorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {

// 'FIL' bytes: the filter text, then each type's extension, offset and
// signature.
std::vector<uint8_t> FileTypes(const std::string& filter,
                               const std::vector<std::pair<std::string, std::string>>& types)
{
    // The texts end in a zero byte. The entry for bmp becomes b, m, p, 0, then the offset 0, the
    // length 2 and the bytes B and M. The count and the lengths are narrowed to one byte, so both
    // have to stay below 256.
    std::vector<uint8_t> b(filter.begin(), filter.end());
    b.push_back(0);
    b.push_back(uint8_t(types.size()));
    b.push_back(0);
    for (const auto& [ext, sig] : types) {
        b.insert(b.end(), ext.begin(), ext.end());
        b.push_back(0);
        b.push_back(0);
        b.push_back(uint8_t(sig.size()));
        b.insert(b.end(), sig.begin(), sig.end());
    }
    return b;
}

const std::vector<uint8_t> kTables =
    FileTypes("Tables (*.ltb)|*.ltb||", {{"ltb", "LTIL"}, {"ltb", "LITL"}});
const std::vector<uint8_t> kPictures =
    FileTypes("Pictures (*.bmp)|*.bmp|PCX pictures (*.pcx)|*.pcx||",
              {{"bmp", "BM"}, {"pcx", std::string("\x0A\x05", 2)}});

TEST(FileTypesTest, ParsesTheListAndRefusesEveryCutOfIt)
{
    const auto table = ParseFileTypeList(kPictures.data(), kPictures.size());
    ASSERT_TRUE(table);
    EXPECT_EQ(table->filterText, "Pictures (*.bmp)|*.bmp|PCX pictures (*.pcx)|*.pcx||");
    ASSERT_EQ(table->types.size(), 2u);
    EXPECT_EQ(table->types[1].extension, "pcx");
    EXPECT_EQ(table->types[1].signature, (std::vector<uint8_t>{0x0A, 0x05}));
    EXPECT_EQ(table->GetEntry(1), "pcx");
    // An index beyond the list falls back to the first entry, while an empty list has nothing to
    // fall back to and gives an empty text.
    EXPECT_EQ(table->GetEntry(7), "bmp");
    // Tries every shorter length from 0 to one byte less than the whole. Even the loss of the last
    // signature byte must refuse the list, not drop one entry.
    for (size_t n = 0; n < kPictures.size(); ++n)
        EXPECT_FALSE(ParseFileTypeList(kPictures.data(), n)) << n;

    auto tooLong = FileTypes("x||", {{"a", std::string(33, 'S')}});
    EXPECT_FALSE(ParseFileTypeList(tooLong.data(), tooLong.size()));
    EXPECT_TRUE(CFileTypeTable{}.GetEntry(0).empty());

    // The new pair goes in before the closing double bar, which must stay at the end of the text.
    EXPECT_EQ(WithAllFiles("Pictures (*.bmp)|*.bmp||"),
              "Pictures (*.bmp)|*.bmp|All Files (*.*)|*.*||");
    const auto filters = SplitFilterText(WithAllFiles(table->filterText));
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[1].description, "PCX pictures (*.pcx)");
    EXPECT_EQ(filters[2].pattern, "*.*");
}

class FileCheckTest : public ::testing::Test
{
protected:
    // The parsed list is dereferenced without a test, so kTables has to stay well formed. Mode 1
    // makes the check look at the file itself; with mode 0 even a missing file is accepted.
    FileCheckTest() : table(*ParseFileTypeList(kTables.data(), kTables.size())) { table.mode = 1; }
    std::string Path(const std::string& name) const { return dir.str() + "/" + name; }

    kvtest::TempDir dir;
    CFileTypeTable table;
};

TEST_F(FileCheckTest, SignaturesFoldersHiddenFilesAndPipes)
{
    dir.write("big.ltb", "LITL rest of the table");
    dir.write("little.ltb", "LTIL rest");
    dir.write("short.ltb", "LI");
    dir.write("other.ltb", "BM something");
    dir.write(".hidden.ltb", "LITL");
    ASSERT_EQ(::mkdir(Path("folder.ltb").c_str(), 0755), 0);
    // Nothing ever writes to this pipe, so a check that opened it for reading in the usual way
    // would wait forever. It has to be refused by its kind before its contents are read.
    ASSERT_EQ(::mkfifo(Path("pipe.ltb").c_str(), 0644), 0);

    // The answer is the index of the entry whose signature matches, although both entries have the
    // extension ltb: LTIL is entry 0 and LITL entry 1.
    EXPECT_EQ(CheckFileType(Path("little.ltb"), table), 0);
    EXPECT_EQ(CheckFileType(Path("big.ltb"), table), 1);
    EXPECT_EQ(CheckFileType(Path("short.ltb"), table), kUnsupportedFileType);
    EXPECT_EQ(CheckFileType(Path("other.ltb"), table), kUnsupportedFileType);
    // The contents match a signature, so only the leading dot of the name can be the cause of the
    // refusal.
    EXPECT_EQ(CheckFileType(Path(".hidden.ltb"), table), kNotAValidFile);
    EXPECT_EQ(CheckFileType(Path("folder.ltb"), table), kNotAValidFile);
    EXPECT_EQ(CheckFileType(Path("pipe.ltb"), table), kNotAValidFile);
    EXPECT_EQ(CheckFileType(Path("missing.ltb"), table), kFileDoesNotExist);
    table.mode = 0;
    EXPECT_EQ(CheckFileType(Path("missing.ltb"), table), 0);
}

class ImportExportTest : public kvtest::AppTest
{
protected:
    ImportExportTest()
    {
        // The lists must be written into the block before module 4's file is opened. The choosers
        // are given 4000 with 953 or 955, which lead to the lists 4953 and 4955.
        reswriter::ResFileWriter w;
        w.Add("FIL", 4953, kTables);
        w.Add("FIL", 4955, kPictures);
        WriteBlock(4, w);
        app.SetCurrentModule(4);
        app.OpenResourceFile(4, 0);
        saved = std::make_unique<CResFile>(4000, "Mod4000.rsc", 0, 0, 0);
    }

    std::string Path(const std::string& name) const { return dir.str() + "/" + name; }
    // Gives -1 when no record exists, which cannot be mistaken for a stored value, since those are
    // unsigned.
    int LastType(int16_t id)
    {
        uint8_t v[2] = {};
        if (saved->ReadResource(v, 2, kRscTypeLastFileType, id) != 0)
            return -1;
        return platform::LoadU16LE(v);
    }
    void SetLastType(int16_t id, uint16_t value)
    {
        uint8_t v[2];
        platform::StoreU16LE(v, value);
        // The old record is taken out first, so that only the new value is left under this id.
        saved->RemoveRange(kRscTypeLastFileType, id, id);
        saved->AddResourceData(v, 2, kRscTypeLastFileType, id);
    }

    platform::ScriptedFileDialog& dialog = headless.fileDialog;
    std::unique_ptr<CResFile> saved;
};

TEST_F(ImportExportTest, ImportTakesTheTypeFromTheContents)
{
    dir.write("table.ltb", "LITL0123456789");
    // Both answers belong to a single chooser: the missing file is refused with a message and the
    // dialog goes on to the next choice. That is why one request and one message are expected
    // below.
    dialog.Choose(Path("gone.ltb"), 1);
    dialog.Choose(Path("table.ltb"), 1); // the filter says type 1, the bytes type 2
    {
        CImportExport io(4000, 953, saved.get(), kImportMode, true);
        ASSERT_EQ(io.GetResult(), 0);
        EXPECT_EQ(io.GetChosenType(), 2);
        EXPECT_EQ(io.GetPath(), Path("table.ltb"));
        ASSERT_EQ(io.GetLength(), 14u);
        char bytes[14];
        EXPECT_EQ(io.Read(bytes, 14), 0);
        EXPECT_EQ(std::string(bytes, 4), "LITL");
        EXPECT_NE(io.Read(bytes, 1), 0); // nothing left: a short read is an error
        EXPECT_EQ(io.Close(), 0);
        // A second Close does no harm and again answers 0.
        EXPECT_EQ(io.Close(), 0);
    }
    ASSERT_EQ(box.Log().size(), 1u);
    EXPECT_EQ(box.Log()[0].text, "That file does not exist.");
    EXPECT_EQ(dialog.refused, std::vector<std::string>{Path("gone.ltb")});
    ASSERT_EQ(dialog.requests.size(), 1u);
    EXPECT_FALSE(dialog.requests[0].save);
    EXPECT_EQ(dialog.requests[0].filters.size(), 2u); // the tables and all files
    EXPECT_EQ(LastType(4001), 2);
    EXPECT_EQ(LastType(4000), -1); // exports keep their own record
}

// A file that cannot be measured is told with a file cause, never the
// system's own number, which the box would read as some other cause.
TEST_F(ImportExportTest, AFileThatCannotBeMeasuredIsToldWithAFileCause)
{
    dir.write("table.ltb", "LITL0123456789");
    dialog.Choose(Path("table.ltb"), 1);
    CImportExport io(4000, 953, saved.get(), kImportMode, true);
    ASSERT_EQ(io.GetResult(), 0);
    // Closing first is what makes the measuring fail afterwards. The box is cleared so that the
    // one message expected below can only come from GetLength.
    EXPECT_EQ(io.Close(), 0);
    box.Clear();
    EXPECT_EQ(io.GetLength(), 0u);
    ASSERT_EQ(box.Log().size(), 1u);
    EXPECT_EQ(box.Log()[0].text.rfind("Error: 1.", 0), 0u) << box.Log()[0].text;
}

TEST_F(ImportExportTest, CancelledAndBadRememberedTypes)
{
    // The list has two types, so both 0 and 7 lie outside 1 to 2. The chooser starts with type 1
    // and the record is corrected even though the user cancels.
    for (uint16_t bad : {0, 7}) {
        SetLastType(4000, bad);
        dialog.Cancel();
        CImportExport io(4000, 955, saved.get(), kExportMode, true);
        // Cancelling is not an error: the result stays 0, and only the chosen type of -1 shows
        // that there is no file.
        EXPECT_EQ(io.GetResult(), 0);
        EXPECT_EQ(io.GetChosenType(), -1);
        EXPECT_EQ(LastType(4000), 1) << bad;
        EXPECT_EQ(dialog.requests.back().fileName, "*.bmp");
    }
    SetLastType(4000, 2);
    {
        CImportExport io(4000, 955, saved.get(), kExportMode, true);
        EXPECT_EQ(dialog.requests.back().filterIndex, 2);
        EXPECT_EQ(dialog.requests.back().fileName, "*.pcx");
    }
}

// The chooser starts among the user's own files, never in the program folder,
// and a table is opened from the folder it was saved in.
TEST_F(ImportExportTest, ChoosersStartInThePicturesOrTheTablesFolder)
{
    kvtest::TempDir home;
    std::filesystem::create_directories(home / "Pictures");
    std::filesystem::create_directories(home / "Documents");
    std::filesystem::create_directories(home / "tables");
    const char* old = std::getenv("HOME");
    // The text is copied at once, because the pointer from getenv may no longer be valid after
    // setenv changes the variable.
    const std::string oldHome = old ? old : "";
    setenv("HOME", home.str().c_str(), 1);
    const auto startsIn = [&](uint16_t types, uint16_t mode) {
        // The cancel is queued before the object is built, as the chooser opens within the
        // constructor. Its request still records the folder it started in.
        dialog.Cancel();
        CImportExport io(4000, types, saved.get(), mode, true);
        return dialog.requests.empty() ? std::string("(no chooser)")
                                       : dialog.requests.back().folder;
    };
    const struct
    {
        uint16_t types;
        uint16_t mode;
    } choosers[] = {
        {kExportTypesId, kExportMode}, // a picture
        {kImportTypesId, kExportMode}, // saving a table
        {kImportTypesId, kImportMode}, // opening one
    };
    // Pictures are expected to start in Pictures at every stage; only the two table choosers
    // follow the folder passed in.
    const auto expectStarts = [&](const std::string& tables, const char* when) {
        for (const auto& c : choosers)
            EXPECT_EQ(startsIn(c.types, c.mode),
                      c.types == kExportTypesId ? (home / "Pictures/").string() : tables)
                << when << ", types " << c.types << ", mode " << c.mode;
    };
    expectStarts((home / "Documents/").string(), "at first");

    // A file chosen but not written moves nothing; once written, the table
    // choosers start in its folder.
    for (const bool written : {false, true}) {
        dialog.Choose((home / "tables/mine.ltb").string(), 1);
        {
            CImportExport io(4000, kImportTypesId, saved.get(), kExportMode, true);
            ASSERT_EQ(io.GetResult(), 0);
            if (written)
                io.KeepFolder();
        }
        if (!written)
            expectStarts((home / "Documents/").string(), "after a save that wrote nothing");
    }
    expectStarts((home / "tables/").string(), "after a save into another folder");

    // A remembered folder that no longer exists is passed over, and the choosers go back to
    // Documents.
    std::filesystem::remove_all(home / "tables");
    expectStarts((home / "Documents/").string(), "once that folder is gone");
    if (old)
        setenv("HOME", oldHome.c_str(), 1);
    else
        unsetenv("HOME");
}

TEST_F(ImportExportTest, ExportNamesGetTheTypesExtensionBeforeTheReplaceQuestion)
{
    const struct
    {
        const char* chosen;
        int filter;
        const char* written;
        int16_t type;
    } cases[] = {
        {"picture", 2, "picture.pcx", 2},
        {"table.PCX", 2, "table.PCX", 2},
        {"picture.bmp", 2, "picture.bmp.pcx", 2},
        {"any.PCX", 3, "any.PCX", 2}, // all files: the name's own type
        {"any.txt", 3, "any.txt.bmp", 1},
    };
    for (const auto& c : cases) {
        dialog.Choose(Path(c.chosen), c.filter);
        CImportExport io(4000, 955, saved.get(), kExportMode, true);
        EXPECT_EQ(io.GetResult(), 0) << c.chosen;
        EXPECT_EQ(io.GetPath(), Path(c.written)) << c.chosen;
        EXPECT_EQ(io.GetChosenType(), c.type) << c.chosen;
        // Nothing is made or emptied before the picture exists.
        struct stat st;
        EXPECT_NE(::stat(io.GetPath().c_str(), &st), 0) << c.chosen;
    }

    dir.write("old.pcx", "an old picture");
    // The user types old, but the question names old.pcx, so the extension is added before the
    // search for an existing file. Answering no returns to the chooser, which takes the second
    // queued name and leaves the old picture as it was.
    box.Answer(platform::IDNO);
    dialog.Choose(Path("old"), 2);
    dialog.Choose(Path("new"), 2);
    {
        CImportExport io(4000, 955, saved.get(), kExportMode, true);
        EXPECT_EQ(io.GetPath(), Path("new.pcx"));
    }
    ASSERT_EQ(box.Log().size(), 1u);
    EXPECT_EQ(box.Log()[0].text, "old.pcx already exists. Do you want to replace it?");
    EXPECT_EQ(kvtest::TempDir::read(dir / "old.pcx"), "an old picture");
}

} // namespace
