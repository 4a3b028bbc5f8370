#pragma once

// A folder of the fuzz run's own in the temporary folder (or /dev/shm), made
// on first use and removed with everything in it when the run exits, so that
// no target leaves files behind.

#include "platform/files.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fuzzing {

inline const std::string& ScratchFolder()
{
    // The name lives in a plain buffer: the removal at exit runs after the
    // strings of static storage are gone.
    static char name[256];
    static const std::string folder = [] {
        const std::string base =
            platform::DirectoryExists("/dev/shm") ? "/dev/shm" : platform::TempDirectory();
        std::string tmpl = base + "/kv-fuzz-XXXXXX";
        if (tmpl.size() >= sizeof name || !::mkdtemp(tmpl.data()))
            std::abort();
        tmpl.copy(name, tmpl.size());
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(name, ec);
        });
        return tmpl;
    }();
    return folder;
}

// Points the user's folders (data, settings, home) into the scratch folder,
// so that what a target's program keeps for its user stays in the run's own
// files. Called before anything asks for those folders.
inline void KeepUserFilesInScratch()
{
    static const bool done = [] {
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME"}) {
            const std::string folder = ScratchFolder() + "/" + name;
            std::filesystem::create_directories(folder);
            ::setenv(name, folder.c_str(), 1);
        }
        return true;
    }();
    (void)done;
}

// A property every input must keep: its failure is a finding.
inline void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// A file of the scratch folder by name.
inline std::string ScratchFile(const std::string& name)
{
    return ScratchFolder() + "/" + name;
}

// Writes the bytes as the whole file; aborts when it cannot.
inline void WriteScratch(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (size > 0 && std::fwrite(data, 1, size, f) != size))
        std::abort();
    std::fclose(f);
}

} // namespace fuzzing
