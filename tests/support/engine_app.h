#pragma once

// The real engine, headless: an application object over the null display,
// events and cursors and a fake clock, with resource files written for the
// test. Module n gets a 640 x 480 background and origin (0, 0), so module
// coordinates are screen coordinates; a test adds its own items with
// AddItem before Start and fills the jump tables it needs.

#include "engine/media/COffScreen.h"
#include "engine/runtime/CoreApp.h"
#include "engine/runtime/CoreGlobals.h"
#include "engine/runtime/ScreenApi.h"
#include "engine/screen/screen_app.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/null/null_cursor.h"
#include "platform/null/null_display.h"
#include "platform/null/null_services.h"
#include "support/temp_dir.h"
#include "tools/reswriter/ResWriter.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace kvtest {

constexpr int kScreenW = 640;
constexpr int kScreenH = 480;

using screentest::Words;

// The screen test application at the framework's screen size.
class HeadlessApp : public screentest::ScreenApp
{
public:
    HeadlessApp()
    {
        screenWidth = kScreenW;
        screenHeight = kScreenH;
    }
    // The product's preference record, once a test gives it words.
    void* GetAppPrefsRecord(uint16_t* size) override
    {
        if (size)
            *size = static_cast<uint16_t>(record.size() * 2);
        return record.empty() ? nullptr : record.data();
    }
    std::vector<uint16_t> record;
};

class EngineAppTest : public ::testing::Test
{
protected:
    EngineAppTest() : m_clock(clock)
    {
        ResetCoreGlobals();
        app.SetResourcePath(dir.str() + "/");
        app.SetProgramDir(dir.str() + "/");
        for (int module : {1, 2, 3, 4, 5})
            app.tables[module] = ModuleJumpTable{};
    }
    ~EngineAppTest() override
    {
        app.ShutdownCore();
        ResetCoreGlobals();
    }
    // A module a test pushed and never popped comes back first, while the
    // test's clocks still stand, so that its lists go with the shutdown.
    void TearDown() override
    {
        while (app.HasSuspendedModule())
            PopModule();
    }

    // Items of block `block` beyond the ones every block has.
    void AddItem(int block, const char* type, int id, std::vector<uint8_t> data)
    {
        m_extra[block].push_back({type, id, std::move(data)});
    }

    // Writes the files and starts the engine, with no module entered.
    void Start()
    {
        for (int block : {0, 1, 2, 3, 4, 5}) {
            reswriter::ResFileWriter w;
            if (block == 0) {
                w.Add("PAL", 0, screentest::Palette());
                w.Add("SPR", 1, SolidSprite(6, 6, 250)); // the scan highlight
            } else {
                w.Add("PAL", uint16_t(block * 1000), screentest::Palette());
                w.Add("SPR", uint16_t(block * 1000), SolidSprite(kScreenW, kScreenH, 20));
                w.Add("PNT", uint16_t(block * 1000), Words({0, 0}));
            }
            for (const Extra& e : m_extra[block])
                w.Add(e.type.c_str(), uint16_t(e.id), e.data);
            ASSERT_TRUE(w.Write(dir.str() + "/Zudur" + std::to_string(block) + ".res"));
        }
        app.OpenResourceFile(0, 0);
        app.InitCore();
        app.SetStartedFlag();
    }

    // Runs idle turns until the ticks have passed on the fake clock.
    void RunTicks(uint32_t ticks);

    uint8_t Work(int x, int y) { return app.GetWorkPage()->GetPixel(x, y); }

    platform::FakeClock clock{1000};
    platform::HeadlessServices headless{kScreenW, kScreenH};
    platform::ScriptedMessageBox& box = headless.messageBox;
    platform::NullEventQueue& queue = headless.events;
    platform::NullDisplay& display = headless.display;
    platform::NullCursorDevice& cursors = headless.cursor;
    // The program folder and the user's data folder in one.
    UserDataDir dir;

private:
    struct Extra
    {
        std::string type;
        int id;
        std::vector<uint8_t> data;
    };
    std::map<int, std::vector<Extra>> m_extra;
    platform::ScopedClock m_clock;

protected:
    HeadlessApp app;
};

inline void EngineAppTest::RunTicks(uint32_t ticks)
{
    const uint32_t end = clock.Milliseconds() + ticks * 1000 / 60 + 1;
    while (int32_t(end - clock.Milliseconds()) > 0) {
        app.IdleTask();
        clock.Advance(1);
    }
}

} // namespace kvtest
