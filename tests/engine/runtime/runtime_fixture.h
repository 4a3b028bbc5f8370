#pragma once

#include "engine/runtime/CScanMgr.h"
#include "engine/runtime/CoreApp.h"
#include "engine/runtime/CoreGlobals.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/null/null_services.h"
#include "support/temp_dir.h"
#include "tools/reswriter/ResWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace kvtest {

// An application object with the least product behind it; tests set the
// jump tables they need.
class TestCoreApp : public CCoreApp
{
public:
    const char* GetAppName() override { return "Zudur"; }
    const char* GetTitle() override { return "Test Title"; }
    const char* GetVersion() override { return "1.01"; }
    void OnStartApplication() override { ++startCalls; }
    void OnEndApplication() override { ++endCalls; }
    ModuleJumpTable* ApplicationJumpTable(int module) override
    {
        return module >= 0 && module < 10 ? tables[module] : nullptr;
    }
    void QuitApplication() override { ++quitCalls; }
    int16_t ExecuteAdultSection() override { return 1; }
    BOOL GetCurrentUserAndPath(char*, int, char*, int) override { return 0; }
    void GetScreenSize(int* width, int* height) override
    {
        *width = screenWidth;
        *height = screenHeight;
    }
    void* GetAppPrefsRecord(uint16_t* size) override
    {
        *size = sizeof record;
        return record;
    }

    // Lets a test reach the fields the engine keeps to itself.
    void SetCurrentModule(int module) { m_nCurrentModule = module; }
    void SetStarted(BOOL started) { m_bStarted = started; }
    void SetJumpTable(ModuleJumpTable* table) { m_pJumpTable = table; }
    // A scanner for a test that entered no module; DropScanner deletes it.
    CScanMgr* MakeScanner()
    {
        if (!m_module->scanner)
            m_module->scanner = std::make_unique<CScanMgr>(*this);
        return m_module->scanner.get();
    }
    void DropScanner() { m_module->scanner.reset(); }

    ModuleJumpTable* tables[10] = {};
    int startCalls = 0;
    int endCalls = 0;
    int quitCalls = 0;
    int screenWidth = 640;
    int screenHeight = 480;
    uint16_t record[17] = {};
};

// A clean engine: fresh globals, a fake clock, a scripted message box and a
// headless event queue, all put back after the test.
class EngineTest : public ::testing::Test
{
protected:
    EngineTest() : m_clock(clock) { ResetCoreGlobals(); }
    ~EngineTest() override { ResetCoreGlobals(); }

    // A resource file of the block in the folder, as the engine names it.
    void WriteBlock(int block, const reswriter::ResFileWriter& writer)
    {
        std::string error;
        ASSERT_TRUE(writer.Write(dir.str() + "/Zudur" + std::to_string(block) + ".res", &error))
            << error;
    }

    platform::FakeClock clock{1000};
    platform::HeadlessServices headless;
    platform::ScriptedMessageBox& box = headless.messageBox;
    platform::NullEventQueue& queue = headless.events;
    // The program folder and the user's data folder in one.
    UserDataDir dir;

private:
    platform::ScopedClock m_clock;
};

// An engine test with an application object whose resource files live in the
// test's folder.
class AppTest : public EngineTest
{
protected:
    AppTest()
    {
        app.SetResourcePath(dir.str() + "/");
        app.SetProgramDir(dir.str() + "/");
    }

    TestCoreApp app;
};

} // namespace kvtest
