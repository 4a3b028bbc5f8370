/*
 * Pins down how INI files are read and written through two sets of calls: the Win32 style ones,
 * which fill a caller's buffer and use null arguments for listing and deleting, and the ones that
 * take and return strings. Most tests write a small file to a temporary folder, call the code and
 * compare the result, often the whole file byte for byte. Two tests use the shared settings folder
 * instead, and clear it before they start and after they finish.
 */
#include "platform/profile.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using kvtest::TempDir;

namespace {

// Each line sets up one reading rule: a value before the first section, a duplicate key, kinds of
// quotes, a comment, a line without an equals sign, a repeated section and a last line without an
// end. Changing a line changes the expectations of the test below.
const char* kSample = "; settings\r\n"
                      "Stray=before any section\r\n"
                      "[Launcher]\r\n"
                      "App0 = C:\\Setup\\setup.exe  \r\n"
                      "app0=second copy loses\r\n"
                      "Quoted=\"  spaced  \"\r\n"
                      "Single='x'\r\n"
                      "Mixed=\"x'\r\n"
                      "Twice=\"\"a\"\"\r\n"
                      "Empty=\r\n"
                      "no equals sign here\r\n"
                      ";App1=commented out\r\n"
                      "  [ Other ]  trailing text\r\n"
                      "Key=other\r\n"
                      "[LAUNCHER]\r\n"
                      "App1=in a later copy of the section\r\n"
                      "[Last]\r\n"
                      "Tail=no line end";

} // namespace

TEST(Profile, ReadsByTheWin32Rules)
{
    TempDir dir;
    std::string file = dir.write("rules.ini", kSample).string();
    struct Case
    {
        const char* section;
        const char* key;
        // An empty optional means the key was not found, which differs from Empty, found with an
        // empty value. One matching pair of quotes is removed after the blanks are trimmed: the
        // doubled quotes in Twice leave one pair, and the unmatched ones in Mixed stay.
        std::optional<std::string> value;
    } cases[] = {
        {"launcher", "APP0", "C:\\Setup\\setup.exe"},
        {"Launcher", "Quoted", "  spaced  "},
        {"Launcher", "Single", "x"},
        {"Launcher", "Mixed", "\"x'"},
        {"Launcher", "Twice", "\"a\""},
        {"Launcher", "Empty", ""},
        {"Launcher", "App1", std::nullopt}, // commented, and the later copy is never read
        {"Launcher", "no equals sign here", std::nullopt},
        {"Launcher", "Stray", std::nullopt},
        {"Launcher", "Key", std::nullopt},
        {" other ", "key", "other"},
        {"Last", "Tail", "no line end"},
        {"Missing", "App0", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::ReadProfileValue(file, c.section, c.key), c.value)
            << "[" << c.section << "] " << c.key;

    // The list keeps the spelling and the duplicates of the file, so App0 and app0 both appear. It
    // stops with the first copy of the section, so App1 is missing, and lines that are not keys
    // are left out.
    EXPECT_EQ(
        platform::ReadProfileKeys(file, "LAUNCHER"),
        (std::vector<std::string>{"App0", "app0", "Quoted", "Single", "Mixed", "Twice", "Empty"}));
    EXPECT_EQ(platform::ReadProfileString(dir.str() + "/none.ini", "Launcher", "App0", "dflt"),
              "dflt");

    // A byte order mark does not hide the first section.
    std::string bom = dir.write("bom.ini", "\xEF\xBB\xBF[General]\nUser Name=Ann\n").string();
    // If the mark were taken as part of the line, the header would not start with a bracket and
    // the key would belong to no section.
    EXPECT_EQ(platform::ReadProfileValue(bom, "General", "User Name"), "Ann");
}

TEST(Profile, Win32CallsCutToTheCallersBuffer)
{
    TempDir dir;
    std::string file = dir.write("buf.ini", "[devices]\nLaser=drv,LPT1:\nInk=drv2,COM1:\n"
                                            "[s]\nv=abcdef\n")
                           .string();
    const char* f = file.c_str();
    char buf[32];

    // The result counts the characters copied without the closing NUL.
    EXPECT_EQ(platform::GetPrivateProfileString("s", "v", "", buf, sizeof buf, f), 6u);
    EXPECT_STREQ(buf, "abcdef");
    // A size of 4 leaves room for three characters and the NUL.
    EXPECT_EQ(platform::GetPrivateProfileString("s", "v", "", buf, 4, f), 3u);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(platform::GetPrivateProfileString("s", "v", "", buf, 1, f), 0u);
    EXPECT_STREQ(buf, "");
    // With size 0 not even a NUL may be written; the z planted here shows whether the buffer was
    // touched.
    buf[0] = 'z';
    EXPECT_EQ(platform::GetPrivateProfileString("s", "v", "", buf, 0, f), 0u);
    EXPECT_EQ(buf[0], 'z');

    // Defaults lose their trailing blanks and are cut like values.
    EXPECT_EQ(platform::GetPrivateProfileString("s", "none", "dflt  ", buf, sizeof buf, f), 4u);
    EXPECT_STREQ(buf, "dflt");
    EXPECT_EQ(platform::GetPrivateProfileString("s", "none", "default", buf, 4, f), 3u);
    EXPECT_STREQ(buf, "def");
    // A null default acts as an empty string.
    EXPECT_EQ(platform::GetPrivateProfileString("s", "none", nullptr, buf, sizeof buf, f), 0u);
    EXPECT_STREQ(buf, "");

    // A null key lists the key names, NUL after each and one more at the end.
    EXPECT_EQ(platform::GetPrivateProfileString("devices", nullptr, "", buf, sizeof buf, f), 10u);
    // The explicit lengths are needed because a plain C string comparison would stop at the first
    // NUL.
    EXPECT_EQ(std::string(buf, 11), std::string("Laser\0Ink\0\0", 11));
    // Too small: the last name is cut and the list still ends in two NULs.
    EXPECT_EQ(platform::GetPrivateProfileString("devices", nullptr, "", buf, 9, f), 7u);
    EXPECT_EQ(std::string(buf, 9), std::string("Laser\0I\0\0", 9));
    EXPECT_EQ(platform::GetPrivateProfileString("devices", nullptr, "", buf, 4, f), 2u);
    EXPECT_EQ(std::string(buf, 4), std::string("La\0\0", 4));
    // For a key list the default x is not used: a missing section gives an empty list.
    EXPECT_EQ(platform::GetPrivateProfileString("nothing", nullptr, "x", buf, sizeof buf, f), 0u);
    EXPECT_EQ(std::string(buf, 2), std::string("\0\0", 2));
}

TEST(Profile, IntegerReads)
{
    TempDir dir;
    std::string file = dir.write("int.ini", "[n]\n"
                                            "a=42\nb=-7\nc=+3\nd=12abc\ne=abc\nf=\n"
                                            "g=99999999999\nh=-99999999999\ni= \"8\" \nj=- 4\n"
                                            "k=4294967295\nl=4294967296\nm=2147483648\n"
                                            "n=-2147483648\no=-4294967297\n")
                           .string();
    struct Case
    {
        const char* key;
        // Reading takes an optional sign and the digits that follow, and stops at the first other
        // character: 12abc gives 12, abc gives 0, and a blank after the minus sign gives 0. The
        // default 15 stands for a missing key and also for an empty value, as in f. Wrapping works
        // modulo 4294967296: 99999999999 less 23 times that is 1215752191.
        int expected;
    } cases[] = {
        {"a", 42},
        {"b", -7},
        {"c", 3},
        {"d", 12},
        {"e", 0},
        {"f", 15},
        {"i", 8},
        {"j", 0},
        {"missing", 15},
        // Past 32 bits the number wraps, and the result is its 32-bit pattern.
        {"g", 1215752191},
        {"h", -1215752191},
        {"k", -1},
        {"l", 0},
        {"m", INT_MIN},
        {"n", INT_MIN},
        {"o", -1},
    };
    for (const Case& c : cases) {
        // Both calls must agree on each key; the second also asks for the section in the other
        // case.
        EXPECT_EQ(platform::ReadProfileInt(file, "n", c.key, 15), c.expected) << c.key;
        EXPECT_EQ(platform::GetPrivateProfileInt("N", c.key, 15, file.c_str()), c.expected)
            << c.key;
    }
    EXPECT_EQ(platform::GetPrivateProfileInt("n", "a", 15, (dir.str() + "/none.ini").c_str()), 15);
}

TEST(Profile, WritesKeepEveryOtherLine)
{
    TempDir dir;
    // The sample holds what an edit could spoil: indentation, blanks round the equals sign, a
    // comment ahead of a section, a duplicate key, a line that is no key, a section repeated in
    // another case and no final line end.
    const std::string original = "; top comment\r\n"
                                 "[A]\r\n"
                                 "  One = 1 \r\n"
                                 "Two=2\r\n"
                                 "\r\n"
                                 "; about B\r\n"
                                 "[B]\r\n"
                                 "Three=3\r\n"
                                 "Three=shadowed\r\n"
                                 "Odd line\r\n"
                                 "[b]\r\n"
                                 "Four=4";
    struct Case
    {
        const char* what;
        const char* section;
        const char* key;
        const char* value;
        // The whole file is compared, so a change to a line that should stay put shows up too. A
        // replaced key keeps its indentation and its spelling in the file but loses the blanks
        // round the equals sign. A new key goes straight after the last key line of the first
        // matching section, ahead of blank lines, comments and odd lines. Deleting section b drops
        // both copies and their keys, yet the comment and the odd line remain.
        std::string expected;
    } cases[] = {
        {"replace in place", "a", "ONE", "uno",
         "; top comment\r\n[A]\r\n  One=uno\r\nTwo=2\r\n\r\n; about B\r\n[B]\r\nThree=3\r\n"
         "Three=shadowed\r\nOdd line\r\n[b]\r\nFour=4"},
        {"add after the last key", "A", "Five", "5",
         "; top comment\r\n[A]\r\n  One = 1 \r\nTwo=2\r\nFive=5\r\n\r\n; about B\r\n[B]\r\n"
         "Three=3\r\nThree=shadowed\r\nOdd line\r\n[b]\r\nFour=4"},
        {"add to the last section", "B", "Six", "6",
         "; top comment\r\n[A]\r\n  One = 1 \r\nTwo=2\r\n\r\n; about B\r\n[B]\r\nThree=3\r\n"
         "Three=shadowed\r\nSix=6\r\nOdd line\r\n[b]\r\nFour=4"},
        {"add a section", "New", "Key", "v", original + "\r\n[New]\r\nKey=v\r\n"},
        {"delete every copy of a key", "B", "three", nullptr,
         "; top comment\r\n[A]\r\n  One = 1 \r\nTwo=2\r\n\r\n; about B\r\n[B]\r\nOdd line\r\n"
         "[b]\r\nFour=4"},
        {"delete every copy of a section", "b", nullptr, nullptr,
         "; top comment\r\n[A]\r\n  One = 1 \r\nTwo=2\r\n\r\n; about B\r\nOdd line"},
        {"delete a missing key", "A", "Nine", nullptr, original},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so no edit builds on the one before.
        std::string file = dir.write("w.ini", original).string();
        // Deleting a key that is not there also counts as success and leaves the file as it was.
        EXPECT_TRUE(platform::WritePrivateProfileString(c.section, c.key, c.value, file.c_str()))
            << c.what;
        EXPECT_EQ(TempDir::read(file), c.expected) << c.what;
    }

    // Sections appended one after another follow each other with no blank
    // line, in a new file as in an old one.
    std::string file = (dir.path() / "sections.ini").string();
    // The file does not exist yet; the first write creates it, with CR LF line ends.
    ASSERT_TRUE(platform::WriteProfileValue(file, "App1", "A", "1"));
    ASSERT_TRUE(platform::WriteProfileValue(file, "App1", "B", "2"));
    ASSERT_TRUE(platform::WriteProfileValue(file, "App2", "C", "3"));
    ASSERT_TRUE(platform::WriteProfileValue(file, "App3", "D", "4"));
    EXPECT_EQ(TempDir::read(file), "[App1]\r\nA=1\r\nB=2\r\n[App2]\r\nC=3\r\n[App3]\r\nD=4\r\n");

    // The last section's key added to a file without a final line end.
    file = dir.write("w.ini", "[B]\nFour=4").string();
    ASSERT_TRUE(platform::WriteProfileValue(file, "B", "Five", "5"));
    // The unfinished last line is ended first, with the LF used in the file, or the new key would
    // run on in the value of Four. The new line gets an end as well.
    EXPECT_EQ(TempDir::read(file), "[B]\nFour=4\nFive=5\n");
}

TEST(Profile, WritesRefuseWhatCannotBeReadBack)
{
    TempDir dir;
    const std::string original = "[A]\nKey=1\n";
    std::string file = dir.write("bad.ini", original).string();
    struct Case
    {
        const char* section;
        const char* key;
        // Each entry would read back as something else: a line break splits the value, an equals
        // sign in the key moves the split, a leading bracket or semicolon turns the line into a
        // header or a comment, and a closing bracket ends the section name early.
        const char* value;
    } cases[] = {
        {"A", "Key", "two\nlines"}, {"A", "Key", "cr\r"}, {"A", "K=ey", "v"},
        {"A", "[Key", "v"},         {"A", ";Key", "v"},   {"A", "  ", "v"},
        {"A]", "Key", "v"},         {"", "Key", "v"},     {"A\nB", "Key", "v"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(platform::WriteProfileValue(file, c.section, c.key, c.value, &error))
            << c.section << " " << c.key;
        // A refusal has to come with a reason in the error text.
        EXPECT_FALSE(error.empty());
    }
    // Checked once after the loop: one stray write in the cases above would show here.
    EXPECT_EQ(TempDir::read(file), original);
    EXPECT_FALSE(platform::WritePrivateProfileString(nullptr, "Key", "v", file.c_str()));

    // Deleting from a file that is not there creates nothing.
    std::string none = dir.str() + "/none.ini";
    // With no file there is nothing to delete, which counts as success.
    EXPECT_TRUE(platform::DeleteProfileKey(none, "A", "Key"));
    EXPECT_TRUE(platform::DeleteProfileSection(none, "A"));
    EXPECT_FALSE(std::filesystem::exists(none));

    // A folder that cannot be written: the old file survives.
    if (::geteuid() != 0) {
        ::chmod(dir.str().c_str(), 0555);
        // Mode 0555 takes write permission from the folder, not from the file, so the failure
        // comes from the folder. Root ignores these bits, hence the test of the user id around
        // this block.
        EXPECT_FALSE(platform::WriteProfileValue(file, "A", "Key", "2"));
        ::chmod(dir.str().c_str(), 0755);
        EXPECT_EQ(TempDir::read(file), original);
    }
}

TEST(Profile, FilesWithoutAFolderLiveInTheSettingsFolder)
{
    // The test main points XDG_CONFIG_HOME at a private folder.
    std::string folder = std::string(std::getenv("XDG_CONFIG_HOME")) + "/KvRovar";
    EXPECT_EQ(platform::ProfileFolder(), folder);
    // Starting without the folder shows that the first write below creates it.
    std::filesystem::remove_all(folder);

    ASSERT_TRUE(platform::WritePrivateProfileString("COMMON", "AUTORESIZE", "OFF", "ORVANE.INI"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/ORVANE.INI"));
    // Names are found whatever their case, as on the system the files come from.
    EXPECT_EQ(platform::ReadProfileValue("orvane.ini", "common", "autoresize"), "OFF");
    // The path comes back with the spelling of the file on disk, not the one asked for, so a
    // second file differing only in case is not made.
    EXPECT_EQ(platform::ProfilePath("Orvane.ini"), folder + "/ORVANE.INI");

    kvtest::TempDir dir;
    dir.write("WIN.INI", "[windows]\ndevice=Laser,drv,LPT1:\n");
    // GetProfileString is given no file name; it reads WIN.INI in the settings folder, so the
    // sample has to be copied there.
    std::filesystem::copy_file(dir / "WIN.INI", folder + "/WIN.INI");
    char buf[81];
    // The 15 is the length of the whole device entry; its commas are plain text to the reader.
    EXPECT_EQ(platform::GetProfileString("Windows", "Device", ",,,", buf, sizeof buf), 15u);
    EXPECT_STREQ(buf, "Laser,drv,LPT1:");

    // Backslashed paths are mapped like every other path.
    dir.write("Sub/Zudur.ini", "[User List]\nAnn=Ann\\\n");
    // The folder and the file name are both matched without regard to case, after the backslashes
    // are taken as separators. The backslash at the end of the value is kept as it is and does not
    // join lines.
    EXPECT_EQ(platform::ReadProfileValue(dir.str() + "\\SUB\\zudur.INI", "user list", "ann"),
              "Ann\\");
    // The folder is shared by the whole test program, so it is removed again for the tests that
    // follow.
    std::filesystem::remove_all(folder);
}

TEST(Profile, CrLfAndCrLineEndsReadAlike)
{
    TempDir dir;
    const char* lines[] = {"[One]", "A=1", "; note", "B = two ", "[Two]", "C=3"};
    struct Case
    {
        const char* what;
        std::string text;
    };
    std::vector<Case> cases;
    // Each kind of line end gives two cases, one with and one without the end after the last line.
    for (const char* eol : {"\r\n", "\n", "\r"}) {
        std::string text;
        for (const char* line : lines)
            text += std::string(line) + eol;
        cases.push_back({eol, text});
        // Removes exactly one line end, which is two characters for CR LF and one for the others.
        text.erase(text.size() - std::strlen(eol));
        cases.push_back({"no final line end", text});
    }
    // Here a lone CR ends the comment line. If it did not count as a line end, B would be
    // swallowed by the comment and not be found.
    cases.push_back({"mixed", "[One]\r\nA=1\n; note\rB = two \r\n[Two]\rC=3"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = dir.write("eol.ini", c.text).string();
        EXPECT_EQ(platform::ReadProfileValue(file, "one", "a"), "1");
        EXPECT_EQ(platform::ReadProfileValue(file, "one", "b"), "two");
        EXPECT_EQ(platform::ReadProfileValue(file, "two", "c"), "3");
        EXPECT_EQ(platform::ReadProfileInt(file, "two", "c", 0), 3);
        EXPECT_EQ(platform::ReadProfileKeys(file, "One"), (std::vector<std::string>{"A", "B"}));
        // Listing the sections also shows that no header was glued to the line before it.
        EXPECT_EQ(platform::ReadProfileSections(file), (std::vector<std::string>{"One", "Two"}));
    }
}

TEST(Profile, WrittenFilesKeepTheirLineEnds)
{
    TempDir dir;
    struct Case
    {
        const char* what;
        const char* original; // null: no file yet
        const char* section;
        const char* key;
        const char* value;
        // Null means that no file may exist afterwards. The other rows follow three rules: an
        // untouched or replaced line keeps its own end, an added line takes the end of the file's
        // first line, and a file with no line end to copy gets CR LF. So M=3 ends in LF although
        // the line before it ends in CR LF.
        const char* expected;
    } cases[] = {
        {"a new file is CR LF", nullptr, "S", "K", "v", "[S]\r\nK=v\r\n"},
        {"deleting from no file makes none", nullptr, "S", nullptr, nullptr, nullptr},
        {"LF file, key added", "[S]\nK=1\n[T]\nX=2\n", "S", "L", "3", "[S]\nK=1\nL=3\n[T]\nX=2\n"},
        {"CR file, key replaced", "[S]\rK=1\r", "S", "K", "2", "[S]\rK=2\r"},
        {"CR file, section added", "[S]\rK=1\r", "T", "K", "2", "[S]\rK=1\r[T]\rK=2\r"},
        {"mixed file keeps each line's end", "[S]\r\nK=1\nL=2\r[T]\r\n", "S", "L", "9",
         "[S]\r\nK=1\nL=9\r[T]\r\n"},
        {"mixed file, added line takes the first end", "[S]\nK=1\r\n", "S", "M", "3",
         "[S]\nK=1\r\nM=3\n"},
        {"one line without an end", "[S]", "S", "K", "1", "[S]\r\nK=1\r\n"},
        {"key deleted between CR lines", "[S]\rK=1\rL=2\r", "S", "K", nullptr, "[S]\rL=2\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = dir.str() + "/keep.ini";
        // The file left by the previous case must go, or a case with a null original would not
        // start from nothing.
        std::filesystem::remove(file);
        if (c.original)
            dir.write("keep.ini", c.original);
        if (!c.expected) {
            EXPECT_TRUE(
                platform::WritePrivateProfileString(c.section, c.key, c.value, file.c_str()));
            // The call reports success but must not leave an empty file behind.
            EXPECT_FALSE(std::filesystem::exists(file));
            continue;
        }
        ASSERT_TRUE(platform::WritePrivateProfileString(c.section, c.key, c.value, file.c_str()));
        EXPECT_EQ(TempDir::read(file), c.expected);
    }
}

TEST(Profile, NullSectionListsTheSectionNames)
{
    TempDir dir;
    // The stray key and the header with an empty name are not listed, and the name Be loses its
    // blanks. That leaves Alpha, Be and Gamma, 5 + 2 + 5 characters with a NUL after each, so 15,
    // and the closing NUL makes 16.
    std::string file =
        dir.write("list.ini", "Stray=1\n[Alpha]\nA=1\n[ Be ]\n[]\n[Gamma]\nG=3\n").string();
    const char* f = file.c_str();
    struct Case
    {
        uint32_t size;
        uint32_t result;
        // The string lengths are spelled out because the names are separated by NULs. With size 15
        // the room for text is 13, so Gamma loses its last letter; with size 10 it is 8, which
        // ends just after Be.
        std::string bytes; // everything written
    } cases[] = {
        {32, 15, std::string("Alpha\0Be\0Gamma\0\0", 16)},
        {16, 15, std::string("Alpha\0Be\0Gamma\0\0", 16)}, // just fits
        {15, 13, std::string("Alpha\0Be\0Gamm\0\0", 15)},  // cut: two NULs, size - 2
        {10, 8, std::string("Alpha\0Be\0\0", 10)},         // the last name cut to nothing
        {7, 5, std::string("Alpha\0\0", 7)},
        {3, 1, std::string("A\0\0", 3)},
        {2, 0, std::string("\0\0", 2)},
        {1, 0, std::string("\0", 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        char buf[40];
        // Filling the buffer first makes a write past the expected bytes visible: the byte after
        // them must still be x. The buffer is larger than the longest expected result, so that
        // byte exists.
        std::memset(buf, 'x', sizeof buf);
        // With a null section neither the key nor the default has an effect.
        EXPECT_EQ(platform::GetPrivateProfileString(nullptr, "ignored", "dflt", buf, c.size, f),
                  c.result);
        EXPECT_EQ(std::string(buf, c.bytes.size()), c.bytes);
        EXPECT_EQ(buf[c.bytes.size()], 'x');
    }
    char buf[8];
    // A missing file gives the same empty list as a file without sections: count 0 and two NULs.
    EXPECT_EQ(platform::GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf,
                                                (dir.str() + "/none.ini").c_str()),
              0u);
    EXPECT_EQ(std::string(buf, 2), std::string("\0\0", 2));
}

TEST(Profile, ANameWithoutAFileIsRefused)
{
    // The test main points XDG_CONFIG_HOME at a private folder.
    const std::string folder = platform::ProfileFolder();
    // The folder must be absent at the start, since the check after the loop is that none of the
    // refused calls created it.
    std::filesystem::remove_all(folder);
    TempDir dir;
    const std::string inDir = dir.str() + "/";
    // None of these names a file: an empty name, the two dot names, and a folder ending in a
    // slash, in a slash and a dot, or in a backslash.
    for (const std::string& name : {std::string(), std::string("."), std::string(".."), inDir,
                                    inDir + ".", dir.str() + "\\"}) {
        SCOPED_TRACE("'" + name + "'");
        const char* f = name.c_str();
        EXPECT_FALSE(platform::WritePrivateProfileString("S", "K", "v", f));
        // Even deletes fail here, unlike a delete from a file that merely does not exist, which
        // succeeds.
        EXPECT_FALSE(platform::WritePrivateProfileString("S", "K", nullptr, f));
        EXPECT_FALSE(platform::WritePrivateProfileString("S", nullptr, nullptr, f));
        EXPECT_FALSE(platform::WriteProfileValue(name, "S", "K", "v"));
        char buf[16];
        // Reads do not fail but fall back to the default: dflt has 4 characters, and the integer
        // read gives 7.
        EXPECT_EQ(platform::GetPrivateProfileString("S", "K", "dflt", buf, sizeof buf, f), 4u);
        EXPECT_STREQ(buf, "dflt");
        EXPECT_EQ(platform::GetPrivateProfileInt("S", "K", 7, f), 7);
        EXPECT_FALSE(platform::ReadProfileValue(name, "S", "K"));
    }
    // Nothing took the settings folder's place: files named without a folder
    // still go into it.
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(platform::WritePrivateProfileString("S", "K", "v", "after.ini"));
    // The write made the folder itself as well as the file in it.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(TempDir::read(folder + "/after.ini"), "[S]\r\nK=v\r\n");
    std::filesystem::remove_all(folder);
}
