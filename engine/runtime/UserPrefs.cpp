/*
 * Moves the product's preferences record between memory and the current user's preferences file.
 * Both directions need the application's preferences object and a user name, from which the path
 * is built. When IsAppLaunched(7) holds, they pass neither path nor record and the user name is
 * not asked for. Loading reads the user's file first and then puts one word of the default file
 * over it.
 */
#include "engine/runtime/UserPrefs.h"

#include "engine/runtime/CorPrefs.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreApp.h"
#include "engine/runtime/LaunchIntegration.h"
#include "engine/runtime/UserPrefsPath.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr uint16_t kProductRecordSize = 34;
constexpr size_t kMachineWordOffset = 4;

CCorPrefs* Prefs()
{
    return g_CoreApp ? g_CoreApp->GetCorPrefs() : nullptr;
}

} // namespace

void LoadUserPrefs()
{
    CCorPrefs* prefs = Prefs();
    if (!prefs)
        return;
    if (IsAppLaunched(7)) {
        prefs->ReadAppRecord(nullptr, nullptr, 0);
        return;
    }
    const std::string name = ProductCurrentUser();
    if (name.empty())
        return;
    char path[kMaxPath];
    GetUserPrefsPath(name, path);
    uint16_t size = 0;
    auto* record = static_cast<uint8_t*>(GetAppPrefsRecord(&size));
    if (!record || size == 0)
        return;
    prefs->ReadAppRecord(path, record, size);
    // Without a default file the read leaves the buffer alone: the word
    // then stays as it is.
    uint8_t machine[kProductRecordSize] = {};
    // Copies at most 34 bytes: a 20-byte record leaves the last 14 at zero, and a longer one is
    // cut.
    std::memcpy(machine, record, std::min<size_t>(size, kProductRecordSize));
    // This has to follow the user's read, which fills the same record. Only bytes 4 and 5 are
    // taken over, and a record shorter than 6 bytes is skipped because the copy would run past its
    // end.
    if (prefs->ReadAppRecord(nullptr, machine, kProductRecordSize) &&
        size >= kMachineWordOffset + 2)
        std::memcpy(record + kMachineWordOffset, machine + kMachineWordOffset, 2);
}

bool SaveUserPrefs()
{
    CCorPrefs* prefs = Prefs();
    if (!prefs)
        return false;
    if (IsAppLaunched(7))
        return prefs->WriteAppRecord(nullptr, nullptr, 0) != 0;
    const std::string name = ProductCurrentUser();
    if (name.empty())
        return false;
    char path[kMaxPath];
    GetUserPrefsPath(name, path);
    uint16_t size = 0;
    auto* record = static_cast<const uint8_t*>(GetAppPrefsRecord(&size));
    if (!record || size == 0)
        return false;
    return prefs->WriteAppRecord(path, record, size) != 0;
}
