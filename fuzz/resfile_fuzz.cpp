// Opens the input as an engine resource file and reads everything its
// directory names, once straight from the file and once through the Win32s
// read cache.

#include "engine/media/CResMgr.h"
#include "engine/media/FileRetry.h"
#include "engine/media/MediaHost.h"
#include "platform/byteorder.h"
#include "platform/files.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class FuzzHost : public CMediaHost
{
public:
    bool win32s = false;
    bool IsWin32s() override { return win32s; }
};

std::string g_path;

void RemoveScratchFile()
{
    if (!g_path.empty())
        std::remove(g_path.c_str());
}

bool Setup()
{
    // A failed read must come back as a failure, not as a prompt.
    g_CDPromptEnabled = false;
    // Every input goes through a file; a memory-backed folder keeps that cheap.
    const std::string folder =
        platform::DirectoryExists("/dev/shm") ? "/dev/shm" : platform::TempDirectory();
    g_path = platform::MakeTempFile(folder, "rsf");
    if (g_path.empty())
        std::abort();
    std::atexit(RemoveScratchFile);
    return true;
}

volatile uint8_t g_sink;

void ReadEntry(CResMgr& mgr, CResDirEntry* e, size_t inputSize)
{
    // A whole-item read of an item larger than the input cannot succeed;
    // skip the buffer it would need.
    if (e->size <= inputSize) {
        std::vector<uint8_t> whole(e->size);
        if (mgr.ReadItem(whole.data(), e) && !whole.empty())
            g_sink = whole.back();
    }
    uint8_t small[64];
    mgr.Read(small, e, 10);
    mgr.Read(small, e, 10);
    mgr.ReadAt(small, e, sizeof small, 0);
    mgr.ReadAt(small, e, 4, e->size / 2);
    mgr.ReadAt(small, e, 1, e->size ? e->size - 1 : 0);

    uint32_t expanded = 0;
    auto out = mgr.ReadCompressedItem(e, expanded);
    if (out && expanded)
        g_sink = out[0] ^ out[expanded - 1];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = Setup();
    (void)ready;

    FILE* f = std::fopen(g_path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);

    FuzzHost host;
    ScopedMediaHosts scope(host);
    for (bool win32s : {false, true}) {
        host.win32s = win32s;
        CResMgr mgr;
        if (!mgr.Open(g_path))
            return 0;
        // The keys straight from the input's directory; an unsorted one
        // just misses some of them.
        const uint64_t dirOffset = platform::LoadU32LE(data + 2);
        for (uint64_t at = dirOffset; at + 16 <= size; at += 16) {
            const uint32_t type = ResTypeFromFileBytes(data + at);
            const uint32_t id = platform::LoadU16LE(data + at + 4);
            if (CResDirEntry* e = mgr.FindItem(type, id))
                ReadEntry(mgr, e, size);
            mgr.FindItem(type, id + 1);
        }
        mgr.FindItem(0, 0);
        mgr.FindItem(0xFFFFFFFFu, 0xFFFFFFFFu);
        mgr.Close();
    }
    return 0;
}
