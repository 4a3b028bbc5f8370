/*
 * LabEngine prepares the app without InitCore or EnterModule: it only sets the module number,
 * opens the blocks and loads the tables. A failure does not throw but leaves `ok` false, so a
 * benchmark has to check it first.
 */
#pragma once

// The engine on the built data folder with the lab's blocks (0, 4 and 6)
// open, its element shapes and target dots loaded, for benchmarks that run
// the lab's own content.
#include "bench_engine.h"

#include "engine/runtime/CoreGlobals.h"
#include "labs/rovar/LabConstants.h"
#include "labs/rovar/optics/ShapeTables.h"
#include "labs/rovar/optics/TargetObstacle.h"
#include "platform/null/null_display.h"

#include <cstdio>
#include <string>

namespace bench {

class LabApp : public BenchApp
{
public:
    // Changes the number alone; no module is entered or left.
    void SetCurrentModule(int module) { m_nCurrentModule = module; }
};

struct LabEngine
{
    LabEngine() : scopedDisplay(platform::WithService(&platform::Services::display, &display))
    {
        ResetCoreGlobals();
        SetTableGeometry(kLabTableSize, kLabTableOrigin);
        app.SetResourcePath(std::string(KV_DATA_DIR) + "/");
        app.SetProgramDir(std::string(KV_DATA_DIR) + "/");
        app.SetCurrentModule(4);
        // The chain stops at the first block that does not open.
        ok = app.OpenResourceFile(0, 0) && app.OpenResourceFile(4, 0) && app.OpenResourceFile(6, 0);
        app.CreateScreenObjects();
        std::string error;
        // The loaders run only when all three blocks are open.
        ok = ok && LoadObstacleShapes(&error) && LoadTargetDotTable(&error);
        if (!ok)
            std::fprintf(stderr, "lab content: %s\n", error.c_str());
    }
    ~LabEngine()
    {
        // The tables live outside this object, so they are freed explicitly, before the globals
        // are reset.
        FreeObstacleShapes();
        FreeTargetDotTable();
        app.DestroyScreenObjects();
        ResetCoreGlobals();
    }

    platform::NullDisplay display{kW, kH};
    platform::ScopedServices scopedDisplay;
    platform::FakeClock clock{1000};
    platform::ScopedClock scopedClock{clock};
    platform::HeadlessServices headless;
    LabApp app;
    bool ok = false;
};

} // namespace bench
