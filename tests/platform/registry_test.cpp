/*
 * Checks a registry kept in a text file: values are set under a root and a key path, looked up
 * without regard to case, and read back by a second object opened on the same file. Damaged lines
 * are written by hand to see that they cost only their own value.
 */
#include "platform/registry.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

using platform::Registry;
using platform::RegRoot;

TEST(Registry, ValuesPersistAcrossOpensAndIgnoreCase)
{
    kvtest::TempDir dir;
    // The sub folder does not exist yet, so opening the store has to create it as well.
    std::string file = dir.str() + "/sub/registry";
    {
        // The inner scope destroys this object before the file is opened again, so the values read
        // below come from disk.
        Registry reg(file);
        EXPECT_TRUE(std::filesystem::exists(file)) << "the store is created on open";
        ASSERT_TRUE(reg.SetString(RegRoot::LocalMachine, "Software\\Orvane", "AUTORESIZE", "OFF"));
        ASSERT_TRUE(reg.SetNumber(RegRoot::CurrentUser, "Software\\Orvane\\KvRovar\\Settings",
                                  "Flags", 0xFFFFFFFFu));
        // Bytes a line-based file could trip over survive.
        ASSERT_TRUE(reg.SetString(RegRoot::LocalMachine, "Software\\Orvane\\T\\1.0",
                                  "Resource Path", "C:\\Zudur\\=[x]%\n\xE9"));
    }
    Registry reg(file);
    EXPECT_EQ(reg.GetString(RegRoot::LocalMachine, "software\\ORVANE", "autoresize"), "OFF");
    // Forward slashes and a trailing backslash lead to the same key as the path used for writing.
    EXPECT_EQ(reg.GetNumber(RegRoot::CurrentUser, "Software/Orvane/KvRovar/Settings\\", "flags"),
              0xFFFFFFFFu);
    EXPECT_EQ(reg.GetString(RegRoot::LocalMachine, "Software\\Orvane\\T\\1.0", "Resource Path"),
              "C:\\Zudur\\=[x]%\n\xE9");
    EXPECT_FALSE(reg.GetString(RegRoot::CurrentUser, "Software\\Orvane", "AUTORESIZE"))
        << "roots are separate";
    EXPECT_FALSE(reg.GetNumber(RegRoot::LocalMachine, "Software\\Orvane", "AUTORESIZE"))
        << "a string is not a number";
    EXPECT_TRUE(reg.KeyExists(RegRoot::LocalMachine, "SOFTWARE\\orvane"));
    EXPECT_FALSE(reg.KeyExists(RegRoot::LocalMachine, "Software\\Nothing"));
}

TEST(Registry, DeleteAndDamagedLines)
{
    kvtest::TempDir dir;
    // After the equals sign, s marks a string and d a number, and a percent sign starts an escape.
    // The good entry n comes last to show that reading goes on past the bad lines, among them a
    // number too large for 32 bits.
    auto file = dir.write("registry", "[HKEY_LOCAL_MACHINE\\A]\n"
                                      "good=syes\n"
                                      "garbage line\n"
                                      "num=dnot-a-number\n"
                                      "big=d99999999999\n"
                                      "esc=s%Z1\n"
                                      "n=d42\n");
    Registry reg(file.string());
    EXPECT_EQ(reg.GetString(RegRoot::LocalMachine, "A", "good"), "yes");
    EXPECT_EQ(reg.GetNumber(RegRoot::LocalMachine, "A", "n"), 42u);
    EXPECT_FALSE(reg.GetNumber(RegRoot::LocalMachine, "A", "num"));
    EXPECT_FALSE(reg.GetNumber(RegRoot::LocalMachine, "A", "big"));
    EXPECT_FALSE(reg.GetString(RegRoot::LocalMachine, "A", "esc"));
    EXPECT_TRUE(reg.DeleteValue(RegRoot::LocalMachine, "A", "GOOD"));
    // The value is already gone, so a second delete reports false.
    EXPECT_FALSE(reg.DeleteValue(RegRoot::LocalMachine, "A", "good"));
    // The first object is still open here, so the delete must have reached the file without
    // waiting for its destructor.
    Registry again(file.string());
    EXPECT_FALSE(again.GetString(RegRoot::LocalMachine, "A", "good"));
    EXPECT_EQ(again.GetNumber(RegRoot::LocalMachine, "A", "n"), 42u);
}
