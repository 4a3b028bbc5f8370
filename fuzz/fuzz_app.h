#pragma once

// The least program a reader needs around it: an application object whose
// program, resource and user folders are the fuzz run's scratch folder, the
// headless services and a fake clock. Made once per run.

#include "engine/runtime/CoreApp.h"
#include "engine/runtime/CoreGlobals.h"
#include "platform/clock.h"
#include "platform/null/null_services.h"
#include "scratch.h"

#include <string>

namespace fuzzing {

class FuzzCoreApp : public CCoreApp
{
public:
    const char* GetAppName() override { return "Zudur"; }
    const char* GetTitle() override { return "Fuzz Title"; }
    const char* GetVersion() override { return "1.01"; }
    void OnStartApplication() override {}
    void OnEndApplication() override {}
    ModuleJumpTable* ApplicationJumpTable(int) override { return nullptr; }
    void QuitApplication() override {}
    int16_t ExecuteAdultSection() override { return 1; }
    BOOL GetCurrentUserAndPath(char*, int, char*, int) override { return 0; }
    void GetScreenSize(int* width, int* height) override
    {
        *width = 640;
        *height = 480;
    }
    void* GetAppPrefsRecord(uint16_t* size) override
    {
        *size = sizeof record;
        return record;
    }
    void SetCurrentModule(int module) { m_nCurrentModule = module; }
    void SetStarted(BOOL started) { m_bStarted = started; }

    // The product's record: the first four words 1, as a fresh one has them.
    uint16_t record[17] = {1, 1, 1, 1};
};

// Everything a fuzz target's program needs, in the order it must be made.
struct FuzzWorld
{
    // `started`: the application's start-up objects (preferences among
    // them) are made.
    explicit FuzzWorld(bool started = false) : m_started(started)
    {
        KeepUserFilesInScratch();
        ResetCoreGlobals();
        GetCoreGlobals().installPath = [] { return ScratchFolder() + "/"; };
        app.SetResourcePath(ScratchFolder() + "/");
        app.SetProgramDir(ScratchFolder() + "/");
        if (started)
            app.BeginStartup();
    }
    ~FuzzWorld()
    {
        if (m_started)
            app.ReleaseStartupObjects();
    }

    platform::FakeClock clock{1000};
    platform::ScopedClock scopedClock{clock};
    platform::HeadlessServices headless;
    FuzzCoreApp app;

private:
    bool m_started;
};

} // namespace fuzzing
