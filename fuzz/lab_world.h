#pragma once

// The light lab entered on the shipped content, headless, once per run: home
// first, then the lab, as the program goes. The program's folder, and so the
// saved work, is the run's scratch folder.

#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreApp.h"
#include "engine/runtime/CoreGlobals.h"
#include "engine/runtime/ModuleJumpTable.h"
#include "fuzz_app.h"
#include "labs/rovar/LabModule.h"
#include "platform/clock.h"
#include "platform/null/null_services.h"
#include "scratch.h"

#include <cstdlib>
#include <string>

namespace fuzzing {

// The fuzz program with the lab as module 4 and an empty module in every
// other place, so that home can hand over to it.
class LabFuzzApp final : public FuzzCoreApp
{
public:
    ModuleJumpTable* ApplicationJumpTable(int module) override
    {
        if (module == 4)
            return &LabModuleJumpTable;
        return module >= 0 && module < 10 ? &m_empty : nullptr;
    }
    int16_t ExecuteAdultSection() override { return -1; }
    void SetStartedFlag() { SetStarted(1); }

private:
    ModuleJumpTable m_empty{};
};

struct LabWorld
{
    LabWorld()
    {
        KeepUserFilesInScratch();
        ResetCoreGlobals();
        GetCoreGlobals().installPath = [] { return ScratchFolder() + "/"; };
        app.SetResourcePath(std::string(KV_DATA_DIR) + "/");
        app.SetProgramDir(ScratchFolder() + "/");
        if (!app.OpenResourceFile(0, 0))
            std::abort();
        app.InitCore();
        app.SetStartedFlag();
        app.EnterModule(1, 1);
        GoToModule(4);
        if (app.GetCurrentModule() != 4 || !g_LabTableScreen)
            std::abort();
    }
    // Out of the lab and shut down as the program ends, while the objects
    // of static storage the lab registers with are still there.
    ~LabWorld()
    {
        if (app.GetCurrentModule() == 4)
            GoToModule(1);
        app.ShutdownCore();
        ResetCoreGlobals();
    }

    // What each input leaves behind that would grow over a run.
    void Forget()
    {
        headless.messageBox.Clear();
        headless.fileDialog.requests.clear();
        headless.fileDialog.refused.clear();
        headless.fileDialog.script.clear();
        platform::Message m;
        while (headless.events.Peek(m, platform::kAnyWindow, 0, 0xFFFFFFFF, platform::PM_REMOVE)) {
        }
    }

    // Time that passes as it is read, so that the engine's waits end.
    platform::FakeClock clock{5000, 3};
    platform::ScopedClock scopedClock{clock};
    platform::HeadlessServices headless{640, 480};
    LabFuzzApp app;
};

} // namespace fuzzing
