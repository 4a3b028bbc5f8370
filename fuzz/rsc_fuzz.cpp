// Opens the input as a typed resource file, reads every record its map names
// (plain and as a picture), then changes it through a read-write object: a
// file that opened must open again after the changes, with the record added.

#include "engine/runtime/CResFile.h"
#include "engine/runtime/CoreGlobals.h"
#include "engine/runtime/MemoryHandles.h"
#include "platform/byteorder.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "scratch.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string g_folder;
std::string g_path;

// The file is a user's saved work, in the user's folder, which lies in the
// run's scratch folder (removed at exit).
bool Setup()
{
    fuzzing::KeepUserFilesInScratch();
    g_folder = platform::UserDataFolder();
    if (g_folder.empty())
        std::abort();
    g_path = g_folder + "fuzz.rsc";
    return true;
}

volatile uint8_t g_sink;

std::string Name()
{
    return g_path.substr(g_path.rfind('/') + 1);
}

void ReadEverything(CResFile& file, const uint8_t* data, size_t size)
{
    if (size < 16)
        return;
    const bool big = data[12] == 'M';
    const uint32_t mapOffset = big ? platform::LoadU32BE(data) : platform::LoadU32LE(data);
    for (uint64_t at = mapOffset; at + 20 <= size; at += 20) {
        const uint8_t* p = data + at;
        const int16_t id = int16_t(big ? platform::LoadU16BE(p) : platform::LoadU16LE(p));
        const uint32_t type = big ? platform::LoadU32BE(p + 4) : platform::LoadU32LE(p + 4);
        Handle h = file.GetResource(type, id);
        if (h && GetHandleSize(h))
            g_sink = uint8_t(*DerefHandle(h));
        const int32_t length = file.GetResourceSize(h);
        if (length > 0 && size_t(length) <= size) {
            std::vector<uint8_t> buffer(static_cast<size_t>(length));
            file.ReadResource(buffer.data(), length, type, id);
            file.ReadResource(buffer.data(), length - 1, type, id);
        }
        file.ReleaseResource(h);
        file.ReadSprite(id);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = Setup();
    (void)ready;
    GetCoreGlobals().installPath = [] { return g_folder; };

    if (!platform::WriteFileAtomic(g_path, data, size))
        std::abort();
    {
        CResFile file(0, Name().c_str(), 1, 0, 1);
        ReadEverything(file, data, size);
    }
    bool opened = false;
    {
        CResFile file(0, Name().c_str(), 1, 0, 0);
        opened = file.GetLastStatus() == kRscOk;
        ReadEverything(file, data, size);
        file.RemoveRange(kRscTypeSprite, 0, 10);
        if (Handle h = file.GetResource(MakeRscType("data"), 1)) {
            SetHandleSize(h, GetHandleSize(h) + 7);
            file.ChangeResource(h);
        }
        file.AddResourceData("fuzz", 4, MakeRscType("fuzz"), 1);
    }
    if (opened) {
        CResFile again(0, Name().c_str(), 1, 0, 1);
        if (again.GetLastStatus() != kRscOk || !again.HasResource(MakeRscType("fuzz"), 1))
            std::abort();
    }
    return 0;
}
