/*
 * Finds out which desktop or launcher started the program and where its users' folders lie. For
 * the child desktop, FindNsSwapFile must succeed first: it keeps the path of a fresh swap file,
 * which ReadNsDesktop parses anew for each query about children. The network launcher is described
 * by the registry instead, and its pupils by an ini file one folder above the preferences folder.
 * Queries check which source applies, build folder names from group and user numbers, and report
 * failure as 0, or as -1 for the child count.
 */
#include "engine/runtime/LaunchIntegration.h"

#include "engine/runtime/CoreApp.h"
#include "platform/byteorder.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/text_copy.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace {

// Held inside the function so that it exists at first use, whatever the order of static
// initialisation.
DriveHooks& Hooks()
{
    static DriveHooks hooks;
    return hooks;
}

constexpr const char* kLauncherKey = "Software\\Orvane\\Network Launcher";
constexpr const char* kSwapFileName = "NESTORA.SWP";

void CopyOut(char* out, int size, const std::string& text)
{
    // The cast would turn a negative size into a huge one, so sizes of 0 or less write nothing.
    if (size > 0)
        platform::CopyBounded(out, static_cast<size_t>(size), text);
}

// An absolute folder without "." or ".." levels: the launcher's folder is
// created when missing, so it must not lead anywhere else.
bool IsPlainAbsolute(const std::string& path)
{
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    // Accepts a leading separator or a drive followed by one. "C:data" fails because it depends on
    // that drive's current folder.
    bool absolute = (!p.empty() && p[0] == '/') || (p.size() >= 3 && p[1] == ':' && p[2] == '/');
    if (!absolute)
        return false;
    size_t start = 0;
    while (start < p.size()) {
        size_t end = p.find('/', start);
        if (end == std::string::npos)
            end = p.size();
        std::string level = p.substr(start, end - start);
        // Only whole levels are compared, so a name such as "a..b" passes, as do the empty levels
        // of doubled separators.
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

// Drives count from 0 for A to 25 for Z. Without a hook each one is unknown, which leaves
// SearchNsSwapFile with only its first drive to look at.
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

// Bit 1 of the mask asks about the child desktop and bit 2 about the network launcher. With both
// set, either one gives 1, so the answer does not tell which it was.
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

// Both registry values must be present and not empty, and the folder plain and absolute. The
// buffers are written only after all checks, so a 0 leaves them untouched.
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
    // Cleared before anything can fail, so a caller that ignores the 0 finds empty strings. The
    // child desktop takes precedence when both launch flags are set.
    CopyOut(name, nameSize, {});
    CopyOut(folder, folderSize, {});
    if (!g_CoreApp)
        return 0;
    if (g_CoreApp->IsNsLaunched())
        return GetNsCurrentKid(name, nameSize, folder, folderSize);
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

// Gives the full path of the swap file, not a folder, or null when none is kept. The pointer
// belongs to the kept string and must not be held across a call to FindNsSwapFile.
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
        // Wraps after Z: the steps visit C to Z, then A and B.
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
    // Forgotten before the search, so a failed one leaves ReadNsDesktop with nothing to read
    // instead of an earlier desktop.
    KeptSwapPath().clear();
    char found[1024];
    if (!SearchNsSwapFile(found, sizeof found))
        return 0;
    struct stat st;
    if (::stat(platform::NativePath(found).c_str(), &st) != 0)
        return 0;
    // A file written this very moment may carry a time a little ahead of the
    // coarse clock that time() reads; only a time clearly in the future is stale.
    std::time_t now = std::time(nullptr);
    // A swap file 25 seconds old is accepted and one 31 seconds old is not.
    if (st.st_mtime > now + 2 || now - st.st_mtime > 30)
        return 0;
    CopyOut(buffer, static_cast<int>(size), found);
    KeptSwapPath() = found;
    return 1;
}

// --- the child desktop's children --------------------------------------------------

namespace {

// Byte offsets into the swap file, whose folder name fills the first 128 bytes. The child record
// comes last, so a usable file has at least 2247 + 34 = 2281 bytes.
constexpr size_t kSwapFolderSize = 128;
constexpr size_t kSwapAdultAt = 138;
constexpr size_t kSwapGroupAt = 170;
constexpr size_t kSwapKidAt = 2247;
constexpr size_t kKidRecordSize = 34;
constexpr size_t kOldStudentRecordSize = 2142;
// The child desktop's program is larger than this from the layout with
// "Ns" folders on.
constexpr uintmax_t kNewLayoutProgramSize = 256000;

// Reads a field that is zero-terminated only when the text is shorter than the field; a full field
// ends at size.
std::string FixedText(const uint8_t* bytes, size_t size)
{
    size_t n = 0;
    while (n < size && bytes[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(bytes), n);
}

// Picks the fields out by offset, so the result does not depend on the structure's padding or the
// machine's byte order. The caller must provide 34 readable bytes.
NsKidRecord KidFromBytes(const uint8_t* bytes)
{
    NsKidRecord kid{};
    std::memcpy(kid.firstName, bytes, sizeof kid.firstName);
    std::memcpy(kid.lastName, bytes + 16, sizeof kid.lastName);
    kid.number = platform::LoadU16LE(bytes + 32);
    return kid;
}

std::string WithoutTrailingSeparators(std::string path)
{
    // Stops at one character so that a lone root separator survives.
    while (path.size() > 1 && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
    return path;
}

struct NsDesktop
{
    std::string folder; // without a trailing separator
    bool newLayout = false;
    bool adult = false;
    int16_t group = 1;
    NsKidRecord kid{};

    std::string GroupFolder() const
    {
        if (!newLayout && !adult)
            return folder + "\\ADULT";
        return folder + "\\AD" + std::to_string(group);
    }
    // Group 3 and number 12 in the new layout give "\AD3\Ns12" below the desktop's folder.
    std::string KidFolder(uint16_t number) const
    {
        return GroupFolder() + (newLayout ? "\\Ns" : "\\ST") + std::to_string(number);
    }
};

// The desktop as the kept swap file describes it. Its folder is where the
// children's folders are made, so it has to be a plain absolute folder that
// exists.
bool ReadNsDesktop(NsDesktop& desktop)
{
    const char* swap = GetNsFolder();
    std::vector<uint8_t> data;
    // This one length check covers every fixed offset read below, since the child record is the
    // furthest.
    if (!swap || !platform::ReadWholeFile(swap, data) || data.size() < kSwapKidAt + kKidRecordSize)
        return false;
    desktop.folder = WithoutTrailingSeparators(FixedText(data.data(), kSwapFolderSize));
    if (!IsPlainAbsolute(desktop.folder) || !platform::DirectoryExists(desktop.folder))
        return false;
    std::error_code ec;
    const uintmax_t programSize =
        std::filesystem::file_size(platform::NativePath(desktop.folder + "\\NESTORA.EXE"), ec);
    // When the program's size cannot be read, the old layout is assumed.
    desktop.newLayout = !ec && programSize > kNewLayoutProgramSize;
    desktop.adult = data[kSwapAdultAt] != 0;
    desktop.group = static_cast<int16_t>(platform::LoadU16LE(&data[kSwapGroupAt]));
    // Group 0 counts as group 1, so folder names start at AD1.
    if (desktop.group == 0)
        desktop.group = 1;
    desktop.kid = KidFromBytes(&data[kSwapKidAt]);
    return true;
}

bool MakeFolder(const std::string& folder)
{
    if (platform::DirectoryExists(folder))
        return true;
    std::error_code ec;
    std::filesystem::create_directories(platform::NativePath(folder), ec);
    // The answer comes from looking again, not from the error code, so a folder that something
    // else created meanwhile counts as success.
    return platform::DirectoryExists(folder);
}

// The child list of the current group: its bytes and whether it has the new
// layout's count in front.
bool ReadKidList(std::vector<uint8_t>& data, bool& newLayout)
{
    NsDesktop desktop;
    if (!ReadNsDesktop(desktop))
        return false;
    newLayout = desktop.newLayout;
    const std::string list =
        desktop.GroupFolder() + (newLayout ? "\\KIDNAMES.INF" : "\\STUDENT.INF");
    return platform::ReadWholeFile(list, data);
}

} // namespace

// Creates the child's folder when it is missing, so a successful answer names a folder that
// exists. Both buffers stay empty on failure.
int GetNsCurrentKid(char* name, int nameSize, char* folder, int folderSize)
{
    CopyOut(name, nameSize, {});
    CopyOut(folder, folderSize, {});
    NsDesktop desktop;
    if (!ReadNsDesktop(desktop))
        return 0;
    const std::string kidFolder = desktop.KidFolder(desktop.kid.number);
    if (!MakeFolder(kidFolder))
        return 0;
    CopyOut(name, nameSize,
            FixedText(reinterpret_cast<const uint8_t*>(desktop.kid.firstName), 16) + " " +
                FixedText(reinterpret_cast<const uint8_t*>(desktop.kid.lastName), 16));
    CopyOut(folder, folderSize, kidFolder);
    return 1;
}

// A list that cannot be read gives -1, which keeps it apart from a readable list with nobody in
// it.
int16_t GetNsKidCount()
{
    std::vector<uint8_t> data;
    bool newLayout = false;
    if (!ReadKidList(data, newLayout))
        return -1;
    // The old layout stores no count, so it follows from the file size: 5000 bytes hold 5000 /
    // 2142 = 2 whole records. The cap keeps the 16-bit result from turning negative.
    if (!newLayout)
        return static_cast<int16_t>(std::min<size_t>(data.size() / kOldStudentRecordSize, 0x7FFF));
    if (data.size() < 2)
        return -1;
    return static_cast<int16_t>(platform::LoadU16LE(data.data()));
}

int GetNsKidNames(NsKidRecord* kids, int16_t max)
{
    if (!kids || max <= 0)
        return 0;
    // The array must have room for max records; those beyond the listed children stay zero.
    std::memset(kids, 0, sizeof(NsKidRecord) * size_t(max));
    std::vector<uint8_t> data;
    bool newLayout = false;
    if (!ReadKidList(data, newLayout))
        return 0;
    // In the old layout each child's 34 bytes open a record of 2142. In the new one they follow
    // each other after the 2-byte count, so the third child starts at 2 + 2 * 34 = 70.
    size_t at = 0, stride = kOldStudentRecordSize, count = data.size() / kOldStudentRecordSize;
    if (newLayout) {
        if (data.size() < 2)
            return 0;
        const int16_t listed = static_cast<int16_t>(platform::LoadU16LE(data.data()));
        at = 2;
        stride = kKidRecordSize;
        count = listed > 0 ? size_t(listed) : 0;
    }
    count = std::min(count, size_t(max));
    for (size_t i = 0; i < count; ++i, at += stride) {
        // A stored count may promise more than the file holds. The records copied before that
        // point stay in the array although the result is 0.
        if (at + kKidRecordSize > data.size())
            return 0;
        kids[i] = KidFromBytes(&data[at]);
    }
    return 1;
}

int GetNsKidFolder(const NsKidRecord* kid, char* folder, int folderSize)
{
    CopyOut(folder, folderSize, {});
    NsDesktop desktop;
    if (!kid || !ReadNsDesktop(desktop))
        return 0;
    const std::string kidFolder = desktop.KidFolder(kid->number);
    if (!MakeFolder(kidFolder))
        return 0;
    const std::string out = kidFolder + "\\";
    // The path is refused rather than cut short when it does not fit; the extra 1 is for the
    // terminator. By then the folder has already been made.
    if (!folder || folderSize <= 0 || out.size() + 1 > size_t(folderSize))
        return 0;
    CopyOut(folder, folderSize, out);
    return 1;
}

// --- the network launcher's pupils --------------------------------------------------

namespace {

constexpr int kMaxPupilNumber = 999;

// The folder above the launcher's preferences folder, with its separator.
bool PupilsFolder(std::string& parent)
{
    if (!g_CoreApp || !g_CoreApp->IsNetworkLaunched())
        return false;
    char user[256];
    char prefs[1024];
    if (!GetLauncherUserAndFolder(user, sizeof user, prefs, sizeof prefs))
        return false;
    // Trailing separators have to go first, or the cut below would find the last of them and
    // return the preferences folder itself. "D:\net\prefs\" gives "D:\net\".
    std::string folder = WithoutTrailingSeparators(prefs);
    const size_t cut = folder.find_last_of("\\/");
    if (cut == std::string::npos)
        return false;
    parent = folder.substr(0, cut + 1);
    return true;
}

std::string PupilKey(int number)
{
    char key[16];
    // Pads to three digits, so 7 becomes "Pupil007", the form the key scan in GetStudentNames
    // expects.
    std::snprintf(key, sizeof key, "Pupil%03u", unsigned(number));
    return key;
}

} // namespace

int16_t GetStudentCount()
{
    std::string parent;
    if (!PupilsFolder(parent))
        return 0;
    return static_cast<int16_t>(
        platform::ReadProfileInt(parent + "students.ini", "Students", "Num", 0));
}

int GetStudentNames(StudentRecord* students, int16_t n)
{
    std::string parent;
    if (!students || !PupilsFolder(parent))
        return 0;
    const std::string file = parent + "students.ini";
    // The highest number the section names bounds the search when the file
    // holds fewer names than asked for.
    int last = 0;
    // Only keys of "Pupil" plus three characters count, and a tail that is no number reads as 0
    // and raises nothing. With Pupil002 and Pupil015 present the search runs from 1 to 15 and
    // stores two records.
    for (const std::string& key : platform::ReadProfileKeys(file, "Students")) {
        if (key.size() != 8 || !platform::EqualsNoCase(key.substr(0, 5), "Pupil"))
            continue;
        const int number = std::atoi(key.c_str() + 5);
        if (number > last && number <= kMaxPupilNumber)
            last = number;
    }
    int stored = 0;
    for (int number = 1; number <= last && stored < n; ++number) {
        const std::string name = platform::ReadProfileString(file, "Students", PupilKey(number));
        if (name.empty())
            continue;
        StudentRecord& record = students[stored++];
        // Zeroed first, so no old bytes remain behind a short name.
        std::memset(&record, 0, sizeof record);
        CopyOut(record.name, sizeof record.name, name);
        record.number = static_cast<uint16_t>(number);
    }
    // Success means the list could be looked for, not that names were found; records past the last
    // one stored are left as they were.
    return 1;
}

// Only builds the path, ending in a separator; unlike GetNsKidFolder it neither creates the folder
// nor checks that it exists.
int GetStudentFolder(int16_t pupil, char* folder, int folderSize)
{
    std::string parent;
    if (pupil < 0 || !PupilsFolder(parent))
        return 0;
    CopyOut(folder, folderSize, parent + PupilKey(pupil) + "\\");
    return 1;
}
