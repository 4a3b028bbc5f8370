/*
 * Constructing an Engine writes two resource files, opens them through a BenchApp and leaves
 * module 2 entered, ready to be timed; destroying it shuts the core down and deletes the files.
 * The core's globals are shared by the whole process and reset at both ends, so engines must
 * follow one another and not overlap.
 */
#pragma once

// One engine with block 0 and module 2 in a temporary folder, on a display
// the benchmark gives: a 640 x 480 background (colour 20), two transparent
// sprites (2003: 48 x 48, 2004: 64 x 40) and a grey palette, with the fake
// clock, a scripted message box and the headless queue.

#include "engine/runtime/CoreApp.h"
#include "engine/runtime/CoreGlobals.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/msgbox.h"
#include "platform/null/null_services.h"
#include "tools/reswriter/ResWriter.h"
#include "tools/reswriter/SpriteItem.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

constexpr int kW = 640;
constexpr int kH = 480;

// A 'SPR' item: every fifth pixel (on the diagonals) see-through when holes.
inline std::vector<uint8_t> Sprite(int width, int height, uint8_t colour, bool holes)
{
    // Pixel value 0 is the see-through one, so `colour` must not be 0 for a solid sprite. With
    // holes, row 0 is open at x = 0, 5, 10 and row 1 at x = 4, 9, 14.
    std::vector<uint8_t> pixels(size_t(width) * height, colour);
    for (int y = 0; holes && y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x + y) % 5 == 0)
                pixels[size_t(y) * width + x] = 0;
    return reswriter::EncodeSprite(width, height, pixels);
}

// Two leading bytes, then 256 triples with entry i as (i, i, i): 2 + 256 * 3 = 770 bytes.
inline std::vector<uint8_t> GreyPalette()
{
    std::vector<uint8_t> item{0, 1};
    for (int i = 0; i < 256; ++i)
        item.insert(item.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
    return item;
}

// The application hooks do nothing, and each module number gets the same zeroed jump table, so the
// time measured is the core's and not a product's.
class BenchApp : public CCoreApp
{
public:
    // The resource files that Engine writes begin with this name.
    const char* GetAppName() override { return "Zudur"; }
    const char* GetTitle() override { return "Bench"; }
    const char* GetVersion() override { return "1.01"; }
    void OnStartApplication() override {}
    void OnEndApplication() override {}
    ModuleJumpTable* ApplicationJumpTable(int) override { return &table; }
    void QuitApplication() override {}
    int16_t ExecuteAdultSection() override { return -1; }
    BOOL GetCurrentUserAndPath(char*, int, char*, int) override { return 0; }
    void GetScreenSize(int* width, int* height) override
    {
        *width = kW;
        *height = kH;
    }
    // Sets the core's flag directly; Engine does this after InitCore and before it enters the
    // module.
    void Start() { m_bStarted = 1; }

    ModuleJumpTable table{};
};

// Extra items go into module 2 under the ids given, sprites unless a type
// is named.
struct ExtraSprite
{
    // Ids 2000, 2003 and 2004 are already used for sprites by Engine itself.
    uint32_t id;
    std::vector<uint8_t> item;
    const char* type = "SPR";
};

struct Engine
{
    explicit Engine(platform::Display& display, std::vector<ExtraSprite> extra = {})
        : scopedDisplay(platform::WithService(&platform::Services::display, &display))
    {
        ResetCoreGlobals();
        // Process id and serial number keep folders apart, such as kv_bench_812_1 and
        // kv_bench_812_2, also when two benchmark programs run at once.
        folder = std::filesystem::temp_directory_path() /
                 ("kv_bench_" + std::to_string(::getpid()) + "_" + std::to_string(++Serial()));
        std::filesystem::create_directories(folder);
        reswriter::ResFileWriter block0, block2;
        block0.Add("PAL", 0, GreyPalette());
        block2.Add("PAL", 2000, GreyPalette());
        block2.Add("SPR", 2000, Sprite(kW, kH, 20, false));
        block2.Add("SPR", 2003, Sprite(48, 48, 40, true));
        block2.Add("SPR", 2004, Sprite(64, 40, 41, true));
        for (ExtraSprite& s : extra)
            block2.Add(s.type, s.id, std::move(s.item));
        // Both files must be complete on disk before the app opens them below.
        block0.Write((folder / "Zudur0.res").string());
        block2.Write((folder / "Zudur2.res").string());
        app.SetResourcePath(folder.string() + "/");
        app.SetProgramDir(folder.string() + "/");
        app.OpenResourceFile(0, 0);
        app.InitCore();
        app.Start();
        app.EnterModule(2, 1);
    }
    // The core shuts down before its files are deleted. Passing `ec` makes remove_all report a
    // failure instead of throwing out of the destructor; leftovers are ignored.
    ~Engine()
    {
        app.ShutdownCore();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        ResetCoreGlobals();
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // One counter for the whole program, without a lock, so engines are to be made on one thread.
    static int& Serial()
    {
        static int serial = 0;
        return serial;
    }

    // The order of the members matters. The display is installed after the headless services and
    // taken out before them, and `app`, declared last, is destroyed while clock and services still
    // exist.
    platform::FakeClock clock{1000};
    platform::ScopedClock scopedClock{clock};
    platform::HeadlessServices headless;
    platform::ScriptedMessageBox& box = headless.messageBox;
    platform::NullEventQueue& queue = headless.events;
    platform::ScopedServices scopedDisplay;
    std::filesystem::path folder;
    BenchApp app;
};

} // namespace bench
