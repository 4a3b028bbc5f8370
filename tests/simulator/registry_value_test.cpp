/*
 * Checks how GetKeyValue turns registry entries into text and how FindSysInfoProgram uses two
 * entries to locate a program. Each test builds its registry in a temporary directory, so it finds
 * the entries it has set itself. The second test adds entries step by step, and its order matters:
 * once the direct path is set, the folder entry no longer decides.
 */
#include "core/registry_value.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

using platform::RegRoot;

namespace {

constexpr const char* kInfoKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
constexpr const char* kLocationKey = "SOFTWARE\\Microsoft\\Shared Tools Location";

} // namespace

TEST(GetKeyValue, StringsNumbersAndMissingEntries)
{
    kvtest::TempDir dir;
    platform::Registry reg((dir / "registry").string());
    reg.SetString(RegRoot::LocalMachine, "Software\\Test", "Text", "hello");
    // Bytes below 0x10 in the number are where a digit-by-byte conversion
    // would lose zeros.
    reg.SetNumber(RegRoot::LocalMachine, "Software\\Test", "Number", 0x01020305);
    // 1023 characters is the longest text that comes back; with one more the entry counts as not
    // found and the text is empty.
    reg.SetString(RegRoot::LocalMachine, "Software\\Test", "Long", std::string(1023, 'x'));
    reg.SetString(RegRoot::LocalMachine, "Software\\Test", "TooLong", std::string(1024, 'x'));

    // Keys and names match whatever their case, and a number comes back in decimal: 0x01020305 is
    // 16777216 + 131072 + 768 + 5 = 16909061.
    struct Case
    {
        const char* key;
        const char* name;
        const char* text;
        bool found;
    } cases[] = {
        {"Software\\Test", "Text", "hello", true},      {"SOFTWARE\\TEST", "text", "hello", true},
        {"Software\\Test", "Number", "16909061", true}, {"Software\\Test", "Missing", "", false},
        {"Software\\Nowhere", "Text", "", false},       {"Software\\Test", "TooLong", "", false},
    };
    for (const Case& c : cases) {
        nidora::KeyValue v = nidora::GetKeyValue(reg, RegRoot::LocalMachine, c.key, c.name);
        EXPECT_EQ(v.found, c.found) << c.key << " " << c.name;
        EXPECT_EQ(v.text, c.text) << c.key << " " << c.name;
    }
    EXPECT_EQ(nidora::GetKeyValue(reg, RegRoot::LocalMachine, "Software\\Test", "Long").text.size(),
              1023u);
    EXPECT_FALSE(nidora::GetKeyValue(reg, RegRoot::CurrentUser, "Software\\Test", "Text").found);
}

TEST(GetKeyValue, SysInfoProgramFromEitherEntry)
{
    kvtest::TempDir dir;
    platform::Registry reg((dir / "registry").string());
    EXPECT_FALSE(nidora::FindSysInfoProgram(reg));

    // The folder entry counts only when the program is really there.
    reg.SetString(RegRoot::LocalMachine, kLocationKey, "MSINFO", dir.str());
    EXPECT_FALSE(nidora::FindSysInfoProgram(reg));
    dir.write("MSINFO32.EXE", "#!/bin/sh\n");
    auto found = nidora::FindSysInfoProgram(reg);
    ASSERT_TRUE(found);
    // The file name is joined to the folder with a backslash, even though the folder itself is
    // written with slashes.
    EXPECT_EQ(*found, dir.str() + "\\MSINFO32.EXE");

    // The direct path wins, as it stands.
    reg.SetString(RegRoot::LocalMachine, kInfoKey, "PATH", "/opt/info/run");
    found = nidora::FindSysInfoProgram(reg);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, "/opt/info/run");
}
