/*
 * Saves and loads sequence files through the simulated control box and compares the bytes, the
 * list lines, the labels and the playback with what went in. A sequence file is a header line,
 * holding the command count and the position, followed by 81 rows of channel, state and delay, so
 * 82 lines in all. Tests write their input into the fixture's temporary folder, let the box load
 * it and then step the box with Ticks, since no real timer drives it. Two parameterised suites run
 * one check over many files: SparseSequence takes files with gaps between commands, MalformedFile
 * takes files that must be refused.
 */
#include "sim_fixture.h"

#include "core/sequence_file.h"
#include "core/sim_text.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using nidora::Program;

namespace {

using simtest::BoxTest;

// Callers choose n so that their own rows and these come to 81: two commands need 79, five need
// 76. The ShortFile case departs from that on purpose.
std::string EmptyRows(int n)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "0,0,0\r\n";
    return text;
}

// The two-command example: 2,0 then ch1 on 50, ch1 off 100, then empty rows.
const std::string kTwoCommands = "2,0\r\n1,-1,50\r\n1,0,100\r\n" + EmptyRows(79);

class SequenceFileTest : public BoxTest
{
protected:
    // gtest builds a new fixture object for each test, so each test also constructs its own
    // TempDir.
    kvtest::TempDir dir;
};

// Nothing has been recorded, so the header is 0,0, yet all 81 rows are still written: the length
// of the table does not depend on the count.
TEST_F(SequenceFileTest, AnEmptyProgramIsWrittenInFull)
{
    std::string path = (dir / "empty.nid").string();
    std::string error;
    ASSERT_TRUE(box.SaveSequence(path, error)) << error;
    EXPECT_EQ(kvtest::TempDir::read(path), "0,0\r\n" + EmptyRows(81));
}

TEST_F(SequenceFileTest, RoundTripIsByteForByte)
{
    std::string in = dir.write("two.nid", kTwoCommands).string();
    std::string error;
    ASSERT_TRUE(box.LoadSequence(in, error)) << error;
    // Delays are counted in units of 10 ms, so 50 in the file shows as 500 ms and 100 as 1 s.
    // State -1 shows as ON and 0 as OFF.
    EXPECT_EQ(box.ListLines(),
              (std::vector<std::string>{" 1. Ch. 1   ON    500 ms", " 2. Ch. 1   OFF   1 s"}));
    EXPECT_EQ(box.Label1(), "Total commands: 2");
    // The save goes to a second name, so that the bytes compared come from the save and cannot be
    // the input read back.
    std::string out = (dir / "again.nid").string();
    ASSERT_TRUE(box.SaveSequence(out, error)) << error;
    EXPECT_EQ(kvtest::TempDir::read(out), kTwoCommands);
}

TEST_F(SequenceFileTest, SixtyFourCommandsComeBackWhole)
{
    box.RecordButton();
    // The gap before press i is i ticks, and the channels go round 1, 2, 3, 4, so neighbouring
    // commands differ and a row lost or swapped on the way through the file would show.
    for (int i = 0; i < 64; ++i) {
        Ticks(i);
        box.ChannelButton(1 + i % 4);
    }
    // The last command has no press after it; these ticks pass between it and the end of the
    // recording.
    Ticks(7);
    box.RecordButton();
    std::string path = (dir / "full.nid").string();
    std::string error;
    ASSERT_TRUE(box.SaveSequence(path, error)) << error;
    Program saved = box.GetProgram();

    // A second box that has recorded nothing: whatever it holds after the load can only have come
    // from the file. Its clock stands at 0, which is enough because this box is never run.
    simtest::RecordingOutput out2;
    nidora::Form1Logic other(out2, [] { return int64_t{0}; });
    ASSERT_TRUE(other.LoadSequence(path, error)) << error;
    EXPECT_EQ(other.GetProgram(), saved);
    EXPECT_EQ(other.ListLines(), box.ListLines());
    EXPECT_EQ(other.ListLines().size(), 64u);
    EXPECT_EQ(other.Label1(), "Total commands: 64");
}

TEST_F(SequenceFileTest, RowsBeyondTheCountAreListedButNotPlayed)
{
    // Five rows are filled but the header counts two. The list must show all five, while the
    // player must stop after rows 0 and 1.
    std::string text = "2,0\r\n1,-1,1\r\n2,-1,1\r\n3,-1,1\r\n4,-1,1\r\n1,0,1\r\n" + EmptyRows(76);
    std::string error;
    ASSERT_TRUE(box.LoadSequence(dir.write("five.nid", text).string(), error)) << error;
    EXPECT_EQ(box.ListLines().size(), 5u);
    box.RunButton();
    // Each of these rows has a delay of 1 and takes two ticks to play, so four ticks cover both.
    Ticks(4); // rows 0 and 1
    EXPECT_TRUE(box.LedOn(2));
    Ticks(2); // end of the program, not row 2
    EXPECT_FALSE(box.LedOn(3));
    EXPECT_EQ(box.StatusLamp(), nidora::Lamp::Red);
}

TEST_F(SequenceFileTest, ARunFromALineBeyondTheCountGoesToTheEnd)
{
    std::string text = "2,0\r\n1,-1,1\r\n2,-1,1\r\n3,-1,1\r\n4,-1,1\r\n1,0,1\r\n" + EmptyRows(76);
    std::string error;
    ASSERT_TRUE(box.LoadSequence(dir.write("five.nid", text).string(), error)) << error;
    // Index 4 is the fifth line and, as no empty row comes before it, also row 4, which lies past
    // the count of 2.
    box.SelectListIndex(4);
    box.RunButton();
    Ticks(2);
    EXPECT_EQ(box.StatusLamp(), nidora::Lamp::Red);
    EXPECT_FALSE(box.LedOn(1));
    // The pause at the end of the program has to run out before play starts again; the ticks added
    // to it let row 0 switch channel 1 on.
    Ticks(2 * nidora::kEndPauseTicks + 2);
    EXPECT_TRUE(box.LedOn(1)); // then round from row 0
}

TEST_F(SequenceFileTest, LineEndsAndBlanksAreForgiven)
{
    // Blanks stand before, after and between values, the lines end in a bare line feed, and an
    // empty line follows the last row. None of this may change the program read.
    std::string text = " 2 , 0\n1,-1,50\n1, 0 ,100\n";
    for (int i = 0; i < 79; ++i)
        text += "0,0,0\n";
    text += "\n";
    std::string error;
    ASSERT_TRUE(box.LoadSequence(dir.write("lf.nid", text).string(), error)) << error;
    // Only the count and two rows are set; the comparison also covers the remaining rows, which
    // must have come out of the file in their default state.
    Program expected;
    expected.count = 2;
    expected.rows[0] = {1, -1, 50};
    expected.rows[1] = {1, 0, 100};
    EXPECT_EQ(box.GetProgram(), expected);
}

// A file the loader takes whose commands do not fill the rows from the top:
// the rows given, every other row empty.
struct SparseFile
{
    const char* name;
    int count;
    // Keyed by row number from 0. A std::map iterates in key order, so walking it gives the rows
    // in the order in which the list shows them.
    std::map<int, nidora::ProgramRow> rows;

    // Writes all the rows of the table, using a default row wherever the map has no entry, so the
    // file has its full length however few commands it names.
    std::string Text() const
    {
        std::string text = std::to_string(count) + ",0\r\n";
        for (int i = 0; i < nidora::kProgramRows; ++i) {
            auto it = rows.find(i);
            const nidora::ProgramRow row = it == rows.end() ? nidora::ProgramRow{} : it->second;
            text += std::to_string(row.channel) + "," + std::to_string(row.state) + "," +
                    std::to_string(row.delay) + "\r\n";
        }
        return text;
    }
};

// gtest finds this overload by argument-dependent lookup and prints the name for a failing
// parameter, where it would otherwise dump the object's bytes.
void PrintTo(const SparseFile& f, std::ostream* os)
{
    *os << f.name;
}

class SparseSequence : public SequenceFileTest, public ::testing::WithParamInterface<SparseFile>
{
};

// The list shows the filled rows only; whatever the player runs or a chosen
// line starts, the line it highlights is the row's own.
TEST_P(SparseSequence, ListLinesFollowTheRowsTheyShow)
{
    const SparseFile& file = GetParam();
    std::string error;
    ASSERT_TRUE(box.LoadSequence(dir.write("sparse.nid", file.Text()).string(), error)) << error;

    std::vector<std::string> expected;
    std::vector<int> rowOfLine;
    for (const auto& [row, r] : file.rows) {
        expected.push_back(nidora::FormatListLine(row + 1, r.channel, r.state, r.delay));
        rowOfLine.push_back(row);
    }
    ASSERT_EQ(box.ListLines(), expected);

    // The way back from row to line, with -1 for a row the list does not show: in the example
    // above lineOf(2) is 1 and lineOf(1) is -1.
    auto lineOf = [&](int row) {
        auto it = std::find(rowOfLine.begin(), rowOfLine.end(), row);
        return it == rowOfLine.end() ? -1 : static_cast<int>(it - rowOfLine.begin());
    };
    // Twice round the program: every filled row it plays is highlighted on
    // its own line, an empty row on none.
    std::set<int> highlighted;
    box.RunButton();
    std::string last;
    for (int i = 0; i < 4 * nidora::kEndPauseTicks + 4 * nidora::kProgramRows; ++i) {
        box.Tick();
        // The label changes only when the player moves to another row, so each row is checked once
        // on arrival. An empty label equals the initial value of last and is skipped too, before
        // the parsing below could fail on it.
        if (box.Label2() == last)
            continue;
        last = box.Label2();
        // The number in the label counts from 1 and has a blank before it, which stoi skips:
        // "Running command: 3" gives row 2.
        const int row = std::stoi(last.substr(std::string("Running command:").size())) - 1;
        EXPECT_EQ(box.ListIndex(), lineOf(row)) << "row " << row;
        if (box.ListIndex() >= 0)
            highlighted.insert(box.ListIndex());
    }
    std::set<int> played;
    for (int row : rowOfLine)
        if (row < file.count)
            played.insert(lineOf(row));
    EXPECT_EQ(highlighted, played);
    // Stops the run, so that the loop below selects its lines on an idle box.
    box.RunButton();

    // A run started from a chosen line (the first line is row 0's place)
    // begins with that line's row.
    for (int line = 1; line < static_cast<int>(rowOfLine.size()); ++line) {
        const int row = rowOfLine[static_cast<size_t>(line)];
        // A line past the count starts no row of its own; ARunFromALineBeyondTheCountGoesToTheEnd
        // covers that case.
        if (row >= file.count)
            continue;
        box.SelectListIndex(line);
        box.RunButton();
        Ticks(2);
        EXPECT_EQ(box.Label2(), "Running command:" + nidora::SignedNumber(row + 1)) << line;
        EXPECT_EQ(box.ListIndex(), line);
        box.RunButton();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SparseSequence,
    ::testing::Values(
        SparseFile{"EmptyRowsBetween", 5, {{0, {1, -1, 1}}, {2, {2, -1, 1}}, {4, {3, -1, 1}}}},
        SparseFile{"EmptyRowsFirst", 4, {{2, {1, -1, 2}}, {3, {1, 0, 0}}}},
        SparseFile{"CommandsBeyondTheCount",
                   3,
                   {{0, {1, -1, 1}}, {2, {2, -1, 1}}, {5, {4, -1, 1}}, {7, {3, -1, 0}}}},
        SparseFile{"FirstAndLastRowOfTheTable", 81, {{0, {1, -1, 0}}, {80, {2, -1, 0}}}},
        SparseFile{"NoEmptyRows", 3, {{0, {1, -1, 0}}, {1, {2, -1, 0}}, {2, {1, 0, 3}}}}),
    [](const ::testing::TestParamInfo<SparseFile>& info) { return std::string(info.param.name); });

struct BadFile
{
    const char* name;
    std::string text;
    // Text that must occur somewhere in the error message; the rest of the wording is left open.
    const char* mentions;
};

void PrintTo(const BadFile& b, std::ostream* os)
{
    *os << b.name;
}

class MalformedFile : public SequenceFileTest, public ::testing::WithParamInterface<BadFile>
{
};

std::string WithRow(int index, const std::string& row)
{
    std::string text = "1,0\r\n";
    for (int i = 0; i < 81; ++i)
        text += (i == index ? row : std::string("0,0,0")) + "\r\n";
    return text;
}

TEST_P(MalformedFile, IsRefusedAndChangesNothing)
{
    // Records a command first, so that there is a program, a list line and a label which a
    // half-finished load would disturb.
    box.RecordButton();
    box.ChannelButton(2);
    Ticks(30);
    box.RecordButton();
    Program before = box.GetProgram();
    std::vector<std::string> listBefore = box.ListLines();
    std::string labelBefore = box.Label1();

    std::string error;
    EXPECT_FALSE(box.LoadSequence(dir.write("bad.nid", GetParam().text).string(), error));
    EXPECT_NE(error.find(GetParam().mentions), std::string::npos) << error;
    EXPECT_EQ(box.GetProgram(), before);
    EXPECT_EQ(box.ListLines(), listBefore);
    EXPECT_EQ(box.Label1(), labelBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedFile,
    ::testing::Values(
        BadFile{"Empty", "", "empty"},
        BadFile{"ShortFile", "2,0\r\n1,-1,50\r\n1,0,100\r\n" + EmptyRows(38), "ends after 40"},
        BadFile{"FourValuesOnARow", "2,0\r\n1,-1,50,7\r\n1,0,100\r\n" + EmptyRows(79), "Line 2"},
        BadFile{"TwoValuesOnARow", "2,0\r\n1,-1\r\n1,0,100\r\n" + EmptyRows(79), "Line 2"},
        BadFile{"CountBeyondTheTable", "200,0\r\n" + EmptyRows(81), "command count"},
        BadFile{"NegativeCount", "-1,0\r\n" + EmptyRows(81), "command count"},
        BadFile{"PositionBeyondTheTable", "0,90\r\n" + EmptyRows(81), "position"},
        BadFile{"ChannelNine", WithRow(3, "9,-1,10"), "Line 5: the channel"},
        BadFile{"StateOne", WithRow(0, "1,1,10"), "Line 2: the state"},
        BadFile{"DelayTooLarge", WithRow(80, "1,-1,70000"), "Line 82: the delay"},
        BadFile{"DelayNegative", WithRow(1, "1,-1,-5"), "Line 3: the delay"},
        BadFile{"HugeNumber", WithRow(1, "1,-1,99999999999999999999999"), "Line 3: the delay"},
        BadFile{"NotANumber", WithRow(2, "1,on,10"), "Line 4"},
        BadFile{"EmptyValue", WithRow(2, "1,,10"), "Line 4"},
        BadFile{"ExtraRow", WithRow(0, "1,-1,10") + "1,0,5\r\n", "Line 83"},
        BadFile{"NotText", std::string("\x00\x01\x02", 3), "Line 1"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

TEST_F(SequenceFileTest, AMissingFileIsReported)
{
    std::string error;
    EXPECT_FALSE(box.LoadSequence((dir / "none.nid").string(), error));
    EXPECT_NE(error.find("could not be opened"), std::string::npos);
}

// The file itself is good, so the refusal comes from the box still recording. The count of 0 shows
// that none of the file's two commands got in.
TEST_F(SequenceFileTest, LoadingWaitsUntilTheBoxIsIdle)
{
    std::string path = dir.write("two.nid", kTwoCommands).string();
    box.RecordButton();
    EXPECT_FALSE(box.CanLoad());
    std::string error;
    EXPECT_FALSE(box.LoadSequence(path, error));
    EXPECT_EQ(box.GetProgram().count, 0);
}

TEST_F(SequenceFileTest, AFailedSaveKeepsTheOldFile)
{
    // A folder where the file should go: the rename cannot replace it.
    std::filesystem::create_directory(dir / "taken.nid");
    std::string error;
    EXPECT_FALSE(box.SaveSequence((dir / "taken.nid").string(), error));
    EXPECT_FALSE(error.empty());
    // Here the folder for the file does not exist, so the save cannot even begin beside its
    // target.
    EXPECT_FALSE(box.SaveSequence((dir / "no" / "such" / "folder.nid").string(), error));

    std::string path = dir.write("old.nid", kTwoCommands).string();
    // Permissions unlike the usual default, so that a save which replaces the file without
    // carrying them over would be noticed.
    chmod(path.c_str(), 0640);
    ASSERT_TRUE(box.SaveSequence(path, error)) << error;
    EXPECT_EQ(kvtest::TempDir::read(path), "0,0\r\n" + EmptyRows(81));
    // The keyword struct is needed because the function stat hides the type of the same name.
    struct stat st
    {
    };
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Nothing but the files asked for is left behind.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no particular order, so they are sorted before the
    // comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"old.nid", "taken.nid"}));
}

// A save killed between its write and its rename leaves its temporary file;
// the next save into that folder removes it, but not what a save going on
// now is writing, nor anything that is no such file.
TEST_F(SequenceFileTest, ASaveRemovesWhatKilledSavesLeftBeside)
{
    namespace fs = std::filesystem;
    // Each entry is tried alone with one save. An entry is removed only if it is a plain file, is
    // old, and is named .nidora- followed by exactly six letters or digits; each entry that stays
    // breaks one of these conditions.
    const struct
    {
        const char* name;
        bool old;
        bool folder;
        bool removed;
    } entries[] = {
        {".nidora-Ab3xZ9", true, false, true},      {".nidora-000000", true, false, true},
        {".nidora-Ab3xZ9", false, false, false}, // another save's, still being written
        {".nidora-Ab3x", true, false, false},    // not a temporary name
        {".nidora-Ab3xZ9.nid", true, false, false}, {".nidora-Ab.xZ9", true, false, false},
        {"nidora-Ab3xZ9", true, false, false},      {".nidora-Qw12er", true, true, false},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        const fs::path path = dir / e.name;
        if (e.folder)
            fs::create_directory(path);
        else
            dir.write(e.name, "left over");
        // Moves the time of last writing back by five minutes; the entry with the same name and a
        // fresh time has to survive.
        if (e.old)
            fs::last_write_time(path, fs::last_write_time(path) - std::chrono::minutes(5));
        std::string error;
        ASSERT_TRUE(box.SaveSequence((dir / "seq.nid").string(), error)) << error;
        EXPECT_EQ(fs::exists(path), !e.removed);
        // Clears the entry away whether or not the save did, since a later entry uses the same
        // name again and must start from a fresh file.
        fs::remove(path);
    }
}

TEST_F(SequenceFileTest, EveryNameTheFolderAllowsCanBeSaved)
{
    // The limit applies to a single name, not the whole path. If the call fails it returns -1,
    // which the check below catches along with limits too short for the lengths built here.
    const long longest = pathconf(dir.path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(longest, 16);
    std::string error;
    // Names at and just under the limit leave little or no room for a longer temporary name made
    // from the file's own. With a limit of 255 the lengths are 247, 254 and 255.
    for (long length : {longest - 8, longest - 1, longest}) {
        const std::string name = std::string(size_t(length) - 4, 'n') + ".nid";
        const std::string path = (dir / name).string();
        ASSERT_TRUE(box.SaveSequence(path, error)) << length << ": " << error;
        EXPECT_EQ(kvtest::TempDir::read(path), "0,0\r\n" + EmptyRows(81)) << length;
        // Saved again over itself.
        ASSERT_TRUE(box.SaveSequence(path, error)) << length << ": " << error;
    }
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        // A leftover such as .nidora-Ab3xZ9 has an empty extension, since its only dot is the
        // leading one, so it fails here as well as in the count.
        EXPECT_EQ(entry.path().extension(), ".nid") << entry.path();
        ++files;
    }
    EXPECT_EQ(files, 3u);
}

} // namespace
