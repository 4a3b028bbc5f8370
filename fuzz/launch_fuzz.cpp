// Any bytes as the child desktop's files: the swap file in a drive's root
// (its folder always names the run's own desktop folder, so that nothing is
// made outside it) and the current group's list of children, in the old
// layout or the new. The current child, the list and a child's folder are
// read as the program asks for them.
#include "engine/runtime/LaunchIntegration.h"
#include "fuzz_app.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr size_t kFolderSize = 128;
constexpr size_t kSwapSize = 2247 + 34;
constexpr size_t kGroupAt = 170;
constexpr size_t kAdultAt = 138;

namespace fs = std::filesystem;

std::string Desktop(bool newLayout)
{
    return fuzzing::ScratchFile(newLayout ? "newdesk" : "olddesk");
}

void Setup()
{
    fs::create_directories(fuzzing::ScratchFile("c"));
    for (bool newLayout : {false, true}) {
        fs::create_directories(Desktop(newLayout));
        // The desktop's program tells the layouts apart by its size.
        std::ofstream(Desktop(newLayout) + "/NESTORA.EXE").close();
        fs::resize_file(Desktop(newLayout) + "/NESTORA.EXE", newLayout ? 256001 : 256000);
    }
    SetDriveHooks(
        {[](int drive) { return drive == 2 ? kDriveFixed : kDriveUnknown; },
         [](int drive) { return fuzzing::ScratchFile(std::string(1, char('a' + drive))) + "/"; }});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 65536)
        return 0;
    static fuzzing::FuzzWorld world;
    static const bool ready = (Setup(), true);
    (void)ready;
    const bool newLayout = data[0] & 1;
    const std::string desktop = Desktop(newLayout);
    ++data;
    --size;

    std::vector<uint8_t> swap(kSwapSize, 0);
    const size_t tail = std::min(size, kSwapSize - kFolderSize);
    std::memcpy(swap.data() + kFolderSize, data, tail);
    std::memcpy(swap.data(), desktop.data(), std::min(desktop.size(), kFolderSize - 1));
    fuzzing::WriteScratch(fuzzing::ScratchFile("c/NESTORA.SWP"), swap.data(), swap.size());

    int group = int16_t(swap[kGroupAt] | (swap[kGroupAt + 1] << 8));
    if (group == 0)
        group = 1;
    const bool adult = swap[kAdultAt] != 0;
    const std::string groupFolder =
        desktop + "/" +
        (!newLayout && !adult ? std::string("ADULT") : "AD" + std::to_string(group));
    fs::create_directories(groupFolder);
    const std::string list = groupFolder + (newLayout ? "/KIDNAMES.INF" : "/STUDENT.INF");
    fuzzing::WriteScratch(list, data + tail, size - tail);

    char kept[1024];
    if (FindNsSwapFile(kept, sizeof kept)) {
        char name[64], folder[512];
        GetNsCurrentKid(name, sizeof name, folder, sizeof folder);
        const int16_t count = GetNsKidCount();
        NsKidRecord kids[40];
        if (GetNsKidNames(kids, 40) && count > 0)
            GetNsKidFolder(&kids[0], folder, sizeof folder);
        GetNsKidFolder(&kids[0], folder, 8);
    }
    std::error_code ec;
    fs::remove_all(groupFolder, ec);
    return 0;
}
