#include "engine/runtime/LaunchIntegration.h"

#include "engine/runtime/CoreApp.h"
#include "platform/files.h"
#include "platform/registry.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

namespace {

DriveHooks& Hooks()
{
    static DriveHooks hooks;
    return hooks;
}

constexpr const char* kLauncherKey = "Software\\Orvane\\Network Launcher";
constexpr const char* kSwapFileName = "NESTORA.SWP";

void CopyOut(char* out, int size, const std::string& text)
{
    if (!out || size <= 0)
        return;
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// An absolute folder without "." or ".." levels: the launcher's folder is
// created when missing, so it must not lead anywhere else.
bool IsPlainAbsolute(const std::string& path)
{
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    bool absolute = (!p.empty() && p[0] == '/') || (p.size() >= 3 && p[1] == ':' && p[2] == '/');
    if (!absolute)
        return false;
    size_t start = 0;
    while (start < p.size()) {
        size_t end = p.find('/', start);
        if (end == std::string::npos)
            end = p.size();
        std::string level = p.substr(start, end - start);
        if (level == "." || level == "..")
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

void SetDriveHooks(DriveHooks hooks)
{
    Hooks() = std::move(hooks);
}

int GetDriveKind(int drive)
{
    if (drive < 0 || drive >= 26)
        return kDriveUnknown;
    if (Hooks().kind)
        return Hooks().kind(drive);
    return kDriveUnknown;
}

std::string DriveRoot(int drive)
{
    if (Hooks().root)
        return Hooks().root(drive);
    std::string root = "A:\\";
    root[0] = static_cast<char>('A' + drive);
    return root;
}

int16_t IsAppLaunched(int16_t mask)
{
    if (!g_CoreApp)
        return 0;
    int16_t answer = 0;
    if (mask & 1)
        answer = static_cast<int16_t>(g_CoreApp->IsNsLaunched() ? 1 : 0);
    if (answer == 0 && (mask & 2))
        answer = static_cast<int16_t>(g_CoreApp->IsNetworkLaunched() ? 1 : 0);
    return answer;
}

int16_t NestoraAvailable()
{
    return IsAppLaunched(1);
}

int16_t NsNestoraActive()
{
    return IsAppLaunched(1);
}

int IsChildDesktopActive()
{
    return g_CoreApp && g_CoreApp->IsNsActive() ? 1 : 0;
}

int IsAppLaunchedAny()
{
    return IsChildDesktopActive();
}

int IsNetworkLaunched()
{
    return g_CoreApp && g_CoreApp->IsNetworkLaunched() ? 1 : 0;
}

int GetLauncherUserAndFolder(char* name, int nameSize, char* folder, int folderSize)
{
    platform::Registry& reg = platform::Registry::Default();
    auto user = reg.GetString(platform::RegRoot::LocalMachine, kLauncherKey, "User Name");
    auto dir = reg.GetString(platform::RegRoot::LocalMachine, kLauncherKey, "Prefs Directory");
    if (!user || !dir || user->empty() || dir->empty() || !IsPlainAbsolute(*dir))
        return 0;
    CopyOut(name, nameSize, *user);
    CopyOut(folder, folderSize, *dir);
    return 1;
}

int CurrentLaunchedKidAndPath(char* name, int nameSize, char* folder, int folderSize)
{
    CopyOut(name, nameSize, {});
    CopyOut(folder, folderSize, {});
    if (!g_CoreApp)
        return 0;
    // The child desktop's current child is read from its swap file; this
    // product never runs under it, so only the network launcher can answer.
    if (g_CoreApp->IsNsLaunched())
        return 0;
    if (g_CoreApp->IsNetworkLaunched())
        return GetLauncherUserAndFolder(name, nameSize, folder, folderSize);
    return 0;
}

int NsGetCurrentKidAndPath(char* name, int nameSize, char* folder, int folderSize)
{
    return CurrentLaunchedKidAndPath(name, nameSize, folder, folderSize);
}

namespace {

std::string& KeptSwapPath()
{
    static std::string path;
    return path;
}

} // namespace

const char* GetNsFolder()
{
    return KeptSwapPath().empty() ? nullptr : KeptSwapPath().c_str();
}

int SearchNsSwapFile(char* buffer, uint32_t size)
{
    if (!buffer || size == 0)
        return 0;
    buffer[0] = '\0';
    // The current drive first, then the others in turn; removable drives
    // other than the current one are not touched.
    const int current = 2; // C:
    for (int step = 0; step < 26; ++step) {
        int drive = (current + step) % 26;
        int kind = step == 0 ? kDriveFixed : GetDriveKind(drive);
        if (kind == kDriveUnknown || (kind == kDriveRemovable && step != 0))
            continue;
        std::string path = DriveRoot(drive) + kSwapFileName;
        if (platform::FileExists(path)) {
            CopyOut(buffer, static_cast<int>(size), path);
            return 1;
        }
    }
    return 0;
}

int FindNsSwapFile(char* buffer, uint32_t size)
{
    if (!buffer || size == 0)
        return 0;
    buffer[0] = '\0';
    KeptSwapPath().clear();
    char found[1024];
    if (!SearchNsSwapFile(found, sizeof found))
        return 0;
    struct stat st;
    if (::stat(platform::NativePath(found).c_str(), &st) != 0)
        return 0;
    std::time_t now = std::time(nullptr);
    if (now < st.st_mtime || now - st.st_mtime > 30)
        return 0;
    CopyOut(buffer, static_cast<int>(size), found);
    KeptSwapPath() = found;
    return 1;
}
