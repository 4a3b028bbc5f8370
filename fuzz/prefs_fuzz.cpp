// Any bytes as a user's preferences file: the engine's record and the
// product's record behind it are read into buffers of several sizes, into
// the program's own records, and through the lab's user preferences; a
// record that reads back is written and must read back the same.
#include "engine/runtime/CorPrefs.h"
#include "engine/runtime/UserPrefs.h"
#include "fuzz_app.h"
#include "platform/folders.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    static fuzzing::FuzzWorld world(true);
    // The current user's own folder, which the lab reads as well.
    static const std::string folder = platform::UserDataFolder();
    CCorPrefs* prefs = world.app.GetCorPrefs();
    if (!prefs)
        std::abort();
    const std::string path = CCorPrefs::PathFor(folder.c_str());
    fuzzing::WriteScratch(path, data, size);

    if (size >= CCorPrefs::kRecordSize) {
        CCorPrefs copy;
        if (CCorPrefs::IsSound(data)) {
            copy.CopyFromFile(data);
            uint8_t back[CCorPrefs::kRecordSize];
            copy.CopyToFile(back);
            CCorPrefs again;
            again.CopyFromFile(back);
            uint8_t twice[CCorPrefs::kRecordSize];
            again.CopyToFile(twice);
            fuzzing::Check(std::memcmp(back, twice, sizeof back) == 0);
        }
    }

    uint8_t record[CCorPrefs::kRecordSize];
    prefs->Read(folder.c_str(), record);
    for (uint16_t want : {uint16_t(0), uint16_t(1), uint16_t(34), uint16_t(size & 0x1FF)}) {
        std::vector<uint8_t> product(want + 1u, 0xEE);
        prefs->ReadAppRecord(folder.c_str(), product.data(), want);
        fuzzing::Check(product[want] == 0xEE);
    }
    prefs->ReadAppRecord(folder.c_str(), nullptr, 0);

    // The lab reads the same file as the current user's.
    LoadUserPrefs();
    return 0;
}
