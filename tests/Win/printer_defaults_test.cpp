// The printer steps of the program's first start: the default printer's
// settings turned to landscape become the user's printer setup, named after
// WIN.INI's printer or else the system's default one; a setup the user has
// stays as it is.

#include "Win/PeltraApp.h"
#include "Win/PrinterDefaults.h"
#include "engine/runtime/CorPrefs.h"
#include "engine/runtime/CoreGlobals.h"
#include "engine/runtime/Printing.h"
#include "platform/null/null_print.h"
#include "platform/profile.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// WIN.INI and the rest of the Windows folder in a folder of the test's own.
class ConfigFolder
{
public:
    explicit ConfigFolder(const std::string& folder)
    {
        // getenv points into the environment itself, so the old value is copied before setenv
        // replaces it. The null check is needed because a std::string can't be built from null.
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            m_old = old;
        // Tells a variable that was set but empty from one that was not set; m_old is empty in
        // both cases.
        m_had = std::getenv("XDG_CONFIG_HOME") != nullptr;
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    ~ConfigFolder()
    {
        if (m_had)
            setenv("XDG_CONFIG_HOME", m_old.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

private:
    std::string m_old;
    bool m_had = false;
};

class PrinterDefaultsTest : public ::testing::Test
{
protected:
    // config takes its folder from dir, so dir has to be declared first. Members go in reverse
    // order, which puts the variable back while the folder still exists.
    PrinterDefaultsTest() : config(dir.str())
    {
        ResetCoreGlobals();
        app.SetProgramDir(dir.str() + "/");
        prefs.SetDefaults();
        printers.printers = {{"Office Laser", "LASER", "LPT1:"}, {"Colour Jet", "JET", "USB1:"}};
        // The default is the second printer, so code that simply took the first of the list would
        // fail the test.
        printers.defaultPrinter = printers.printers[1];
        SetPrintColorMode(kPrintColorAuto);
    }
    ~PrinterDefaultsTest() override
    {
        SetPrintColorMode(kPrintColorAuto);
        ResetCoreGlobals();
    }

    kvtest::UserDataDir dir;
    ConfigFolder config;
    CPeltraApp app;
    CCorPrefs prefs;
    platform::NullPrintService printers;
};

TEST_F(PrinterDefaultsTest, TheFirstStartStoresTheDefaultPrinterInLandscape)
{
    // The second row has a blank before the port, which must not end up in the name. In the third,
    // the incomplete line counts as no line at all: the expected names are all Colour Jet's, not a
    // mixture of both printers.
    struct Case
    {
        const char* name;
        const char* winIniDevice; // null: no such line
        const char* device;
        const char* driver;
        const char* port;
    } cases[] = {
        {"no printer in WIN.INI", nullptr, "Colour Jet", "JET", "USB1:"},
        {"WIN.INI's printer", "Office Laser,LASER, LPT1:", "Office Laser", "LASER", "LPT1:"},
        {"a WIN.INI line without a port", "Office Laser,LASER", "Colour Jet", "JET", "USB1:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs.SetDefaults();
        std::memset(prefs.m_DevMode, 0, sizeof prefs.m_DevMode);
        prefs.m_szDevice[0] = prefs.m_szDriver[0] = prefs.m_szPort[0] = '\0';
        // The file from the round before would make the last check pass without a save.
        fs::remove(dir / "Zudur.PRF");
        platform::WritePrivateProfileString("windows", "device", c.winIniDevice, "WIN.INI");

        uint8_t defaults[platform::kPrinterSetupSize] = {};
        ASSERT_TRUE(FetchLandscapeDefaults(&printers, defaults));
        StoreFirstPrinterSetup(prefs, defaults, &printers);
        EXPECT_EQ(GetPrintColorMode(), kPrintColorPicture);
        const platform::PrinterSetup setup = platform::ReadPrinterSetup(prefs.m_DevMode);
        EXPECT_EQ(setup.orientation, platform::PageOrientation::Landscape);
        // Holds in the second row too: the settings come from the default printer even where the
        // names come from WIN.INI.
        EXPECT_EQ(setup.device, "Colour Jet") << "the default printer's settings";
        EXPECT_STREQ(prefs.m_szDevice, c.device);
        EXPECT_STREQ(prefs.m_szDriver, c.driver);
        EXPECT_STREQ(prefs.m_szPort, c.port);
        EXPECT_TRUE(fs::exists(dir / "Zudur.PRF")) << "the preferences are saved";
    }
}

TEST_F(PrinterDefaultsTest, ASetupTheUserHasIsLeftAlone)
{
    // The device name alone marks a setup as present. The driver stays empty below, so nothing was
    // filled in around it.
    std::strcpy(prefs.m_szDevice, "Office Laser");
    StoreFirstPrinterSetup(prefs, nullptr, &printers);
    EXPECT_STREQ(prefs.m_szDevice, "Office Laser");
    EXPECT_EQ(prefs.m_szDriver[0], '\0');
    EXPECT_EQ(GetPrintColorMode(), kPrintColorAuto);
    EXPECT_FALSE(fs::exists(dir / "Zudur.PRF"));

    // Without a printer there are no settings to start from.
    printers.defaultPrinter = {};
    // The 7 is a marker: a failed fetch must leave the caller's buffer untouched.
    uint8_t defaults[platform::kPrinterSetupSize] = {7};
    EXPECT_FALSE(FetchLandscapeDefaults(&printers, defaults));
    EXPECT_EQ(defaults[0], 7);
    EXPECT_FALSE(FetchLandscapeDefaults(nullptr, defaults));
}

} // namespace
