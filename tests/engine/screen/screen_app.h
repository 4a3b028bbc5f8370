/*
 * Runs a core application object without a real screen, sound device or user, for tests on a 64 by
 * 48 page. The fixture writes block 0 and five module blocks as resource files into a temporary
 * directory, gives the modules jump tables whose Notify writes to g_log, then opens block 0 and
 * starts the core. The overrides return values that a test can set, or count their calls. The
 * core's globals are reset before and after a test, so no state carries over to the next.
 */
#pragma once

// An application object over the headless platform with five small modules
// in its resource files, entered and composed as the program does it.

#include "media_env.h"

#include "engine/runtime/CoreApp.h"
#include "engine/runtime/CoreGlobals.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/null/null_cursor.h"
#include "platform/null/null_display.h"
#include "platform/null/null_services.h"

#include <map>
#include <string>
#include <vector>

namespace screentest {

inline constexpr int kW = 64;
inline constexpr int kH = 48;

// What the modules' entries saw, in order.
inline std::vector<std::string> g_log;

class ScreenApp : public CCoreApp
{
public:
    const char* GetAppName() override { return "Zudur"; }
    const char* GetTitle() override { return "Test Title"; }
    const char* GetVersion() override { return "1.01"; }
    void OnStartApplication() override {}
    void OnEndApplication() override {}
    ModuleJumpTable* ApplicationJumpTable(int module) override
    {
        // Uses find, not operator[], so asking for an unknown module yields null and adds no empty
        // table. Map nodes do not move, so a returned pointer stays good while other modules are
        // added.
        auto it = tables.find(module);
        return it == tables.end() ? nullptr : &it->second;
    }
    void QuitApplication() override { ++quits; }
    int16_t ExecuteAdultSection() override
    {
        ++adultCalls;
        return -1;
    }
    BOOL GetCurrentUserAndPath(char*, int, char*, int) override { return 0; }
    void GetScreenSize(int* width, int* height) override
    {
        *width = screenWidth;
        *height = screenHeight;
    }
    int screenWidth = kW;
    int screenHeight = kH;
    double GetPaletteBrightness(int) override { return brightness; }
    double brightness = 1.0;

    void SetStartedFlag() { m_bStarted = 1; }

    std::map<int, ModuleJumpTable> tables;
    int quits = 0;
    int adultCalls = 0;
};

inline std::vector<uint8_t> Palette()
{
    // The two leading bytes are 256 with the low byte first. With three bytes for each entry the
    // item is 2 + 768 = 770 bytes long.
    std::vector<uint8_t> item{0, 1}; // 256 entries
    for (int i = 0; i < 256; ++i) {
        item.push_back(uint8_t(i));
        item.push_back(uint8_t(255 - i));
        item.push_back(uint8_t(i / 2));
    }
    return item;
}

inline std::vector<uint8_t> Spot(int l, int t, int r, int b)
{
    return Words({l, t, r, b});
}

class MainRoadTest : public ::testing::Test
{
protected:
    MainRoadTest() : m_clock(clock)
    {
        ResetCoreGlobals();
        g_log.clear();
        app.SetResourcePath(dir.str() + "/");
        app.SetProgramDir(dir.str() + "/");

        reswriter::ResFileWriter block0;
        block0.Add("PAL", 0, Palette());
        block0.Add("SPR", 102, SolidSprite(8, 8, 30)); // the back icon
        block0.Add("SPR", 103, SolidSprite(8, 8, 31));
        Write(0, block0);
        // Module 2, for example, gets palette 2000, a page-sized sprite 2000 in colour 22, two
        // small sprites 2003 and 2004, and a spot list 2000 that names spot 2100.
        for (int module : {1, 2, 3, 4, 5}) {
            reswriter::ResFileWriter w;
            w.Add("PAL", uint16_t(module * 1000), Palette());
            w.Add("SPR", uint16_t(module * 1000), SolidSprite(kW, kH, uint8_t(20 + module)));
            w.Add("SPR", uint16_t(module * 1000 + 3), SolidSprite(4, 4, 40));
            w.Add("SPR", uint16_t(module * 1000 + 4), SolidSprite(6, 6, 41));
            w.Add("PNT", uint16_t(module * 1000), Words({2, 3})); // origin (2, 3)
            w.Add("SPT", uint16_t(module * 1000 + 100), Spot(30, 30, 40, 40));
            w.Add("SP#", uint16_t(module * 1000), Words({0, module * 1000 + 100}));
            Write(module, w);
        }
        for (int module : {1, 2, 3, 4, 5}) {
            ModuleJumpTable& t = app.tables[module];
            t = ModuleJumpTable{};
            // The lambda captures nothing, so it reports through the global g_log. The five
            // modules log the same text, so an entry shows the code but not the module.
            t.Notify = [](int16_t code) { g_log.push_back("notify " + std::to_string(code)); };
        }
        // Block 0 holds the shared palette and the control-bar icons.
        app.OpenResourceFile(0, 0);
        app.InitCore();
        app.SetStartedFlag();
    }
    ~MainRoadTest() override
    {
        // Runs in the destructor body, while the resource directory, the headless services and the
        // clock still exist.
        app.ShutdownCore();
        ResetCoreGlobals();
    }

    void Write(int block, const reswriter::ResFileWriter& w)
    {
        // The name is GetAppName() followed by the block number, such as Zudur3.res, in the
        // directory given to SetResourcePath. A failed assertion leaves this helper but not the
        // constructor that called it.
        ASSERT_TRUE(w.Write(dir.str() + "/Zudur" + std::to_string(block) + ".res"));
    }

    uint8_t Work(int x, int y) { return app.GetWorkPage()->GetPixel(x, y); }

    bool ShownEqualsWork()
    {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (display.PixelAt(x, y) != Work(x, y))
                    return false;
        return true;
    }

    platform::FakeClock clock{1000};
    platform::HeadlessServices headless{kW, kH};
    // These references bind to parts of headless, which therefore has to be declared before them.
    platform::ScriptedMessageBox& box = headless.messageBox;
    platform::NullEventQueue& queue = headless.events;
    platform::NullDisplay& display = headless.display;
    platform::NullCursorDevice& cursors = headless.cursor;
    kvtest::TempDir dir;

private:
    // Members are built in this order and destroyed in reverse, so the fake clock is in place
    // before app is constructed and until it is gone.
    platform::ScopedClock m_clock;

protected:
    ScreenApp app;
};

} // namespace screentest
