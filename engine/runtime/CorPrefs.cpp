/*
 * Keeps the engine's preferences as a fixed-size record at the start of a per-user file, with the
 * application's own record directly behind it. A null folder means the current user's file, found
 * through GetPrefsPath, and a null buffer means the live fields or the application's live record.
 * Write replaces the file with the engine record alone, while WriteAppRecord carries over a sound
 * engine record and appends the other, so Write has to come first; Save writes both at once. On a
 * network installation each of these writers holds a file lock. The rest finds and creates the
 * folders and hands out single fields.
 */
#include "engine/runtime/CorPrefs.h"

#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreApp.h"
#include "engine/runtime/LaunchIntegration.h"
#include "engine/runtime/UserPrefsPath.h"
#include "platform/byteorder.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/msgbox.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using platform::LoadU16LE;
using platform::LoadU32LE;
using platform::StoreU16LE;
using platform::StoreU32LE;

namespace {

// Offsets of the file form.
enum : size_t {
    // The positions are spelled out and do not follow the order of the class members, so moving a
    // member leaves the file form alone. Changing a value here makes existing files read wrongly.
    kOffReserved0 = 0,
    kOffReserved4 = 4,
    kOffRightIcon = 8,
    kOffLeftIcon = 12,
    kOffSoundsOn = 16,
    kOffMiddleIcon = 20,
    kOffScanAllowed = 24,
    kOffScanSpeed = 28,
    kOffScanContinue = 32,
    kOffRecording = 36,
    kOffPrinterStored = 40,
    kOffReserved44 = 44,
    kOffReserved48 = 48,
    kOffLabSwitch = 52,
    // The offsets leave 148 bytes for the printer setup, 13 for the driver and 32 for the device.
    // A larger size constant would run into the next field.
    kOffDevMode = 56,
    kOffDriver = 204,
    kOffDevice = 217,
    kOffPort = 249,
};

bool EndsWithSeparator(std::string_view s)
{
    return !s.empty() && (s.back() == '\\' || s.back() == '/');
}

std::string WithSeparator(std::string s)
{
    // The separator follows the style of the path: a path with a backslash anywhere gets a
    // backslash, others a slash. An empty string stays empty and so does not turn into the root.
    if (!s.empty() && !EndsWithSeparator(s))
        s += s.find('\\') != std::string::npos ? '\\' : '/';
    return s;
}

std::string PrefsFileName()
{
    std::string name = g_CoreApp ? g_CoreApp->GetAppName() : "Zudur";
    return name + ".PRF";
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& out)
{
    return platform::ReadWholeFile(path, out);
}

// True for a folder as well as for a file; GetPrefsPath pairs it with FolderExists to notice a
// plain file in the folder's place.
bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(platform::NativePath(path).c_str(), &st) == 0;
}

bool WriteAll(const std::string& path, const std::vector<uint8_t>& data)
{
    return platform::WriteFileAtomic(platform::NativePath(path), data);
}

// On a network installation the machines share the folder: a writer waits,
// trying every 100 ms for up to 3000 ticks, until nobody else has the file,
// and holds it alone while it reads and replaces it.
constexpr uint32_t kShareWaitTicks = 3000;
constexpr uint32_t kShareRetryMs = 100;

// Without an application this is false, and files are then written without a lock.
bool SharedFolder()
{
    return g_CoreApp && g_CoreApp->IsNetworkInstallation();
}

// False, once the message has been shown, when the wait ran out.
bool LockForOutput(platform::FileLock& lock, const std::string& path)
{
    const uint32_t start = TickCount();
    std::string error;
    for (;;) {
        // At least one attempt is made before the time is looked at. Failed ends the loop at once,
        // since only a file in use is worth waiting for; the unsigned difference stays right when
        // the tick count wraps.
        const platform::FileLock::Result result = lock.TryLock(path, true, true, &error);
        if (result == platform::FileLock::Result::Locked)
            return true;
        if (result == platform::FileLock::Result::Failed || TickCount() - start >= kShareWaitTicks)
            break;
        platform::GetClock().Sleep(kShareRetryMs);
    }
    platform::MessageBox(
        "The file " + platform::NativePath(path) + " could not be opened for output.\n" + error,
        g_CoreApp ? g_CoreApp->GetTitle() : "", platform::MB_OK | platform::MB_ICONSTOP);
    return false;
}

void CopyName(char* out, size_t size, const char* in)
{
    // Copies the full size whatever the length of the name, so the source must have that many
    // readable bytes. The last byte is overwritten, so a name that fills the field loses its last
    // character.
    std::memcpy(out, in, size);
    out[size - 1] = '\0';
}

} // namespace

// --- the record ---------------------------------------------------------------

void CCorPrefs::SetDefaults()
{
    m_nReserved0 = 0;
    m_nReserved4 = 0;
    m_bRightIcon = 1;
    m_bLeftIcon = 1;
    m_bSoundsOn = 1;
    m_bMiddleIcon = 1;
    m_bScanAllowed = 0;
    m_nScanSpeed = 4;
    m_bScanContinue = 1;
    m_nRecordingAllowed = 1;
    m_bPrinterStored = 0;
    m_nReserved44 = 1;
    m_nReserved48 = 1;
    m_bLabSwitch = 1;
    std::memset(m_DevMode, 0, sizeof m_DevMode);
    std::memset(m_szDriver, 0, sizeof m_szDriver);
    std::memset(m_szDevice, 0, sizeof m_szDevice);
    std::memset(m_szPort, 0, sizeof m_szPort);
    // The application's record is reset together with the engine's fields, so a fallback to
    // defaults in Read changes both.
    if (g_CoreApp)
        g_CoreApp->ResetAppPrefsRecord();
}

// Reads the record through fixed offsets, so callers make sure of kRecordSize bytes first. The
// comparison is unsigned, so a stored -1 (0xFFFFFFFF) fails like a 2 would. Reserved fields and
// printer data are not looked at.
bool CCorPrefs::IsSound(const uint8_t* f)
{
    for (size_t at : {kOffRightIcon, kOffLeftIcon, kOffSoundsOn, kOffMiddleIcon, kOffScanAllowed,
                      kOffScanContinue, kOffRecording, kOffPrinterStored, kOffLabSwitch})
        if (LoadU32LE(f + at) > 1)
            return false;
    return static_cast<int16_t>(LoadU16LE(f + kOffScanSpeed)) >= 0;
}

void CCorPrefs::CopyToFile(uint8_t* f) const
{
    // The 16-bit fields fill only half of their four-byte slots; clearing first keeps stray buffer
    // contents out of the rest.
    std::memset(f, 0, kRecordSize);
    StoreU32LE(f + kOffReserved0, static_cast<uint32_t>(m_nReserved0));
    StoreU16LE(f + kOffReserved4, static_cast<uint16_t>(m_nReserved4));
    StoreU32LE(f + kOffRightIcon, static_cast<uint32_t>(m_bRightIcon));
    StoreU32LE(f + kOffLeftIcon, static_cast<uint32_t>(m_bLeftIcon));
    StoreU32LE(f + kOffSoundsOn, static_cast<uint32_t>(m_bSoundsOn));
    StoreU32LE(f + kOffMiddleIcon, static_cast<uint32_t>(m_bMiddleIcon));
    StoreU32LE(f + kOffScanAllowed, static_cast<uint32_t>(m_bScanAllowed));
    StoreU16LE(f + kOffScanSpeed, static_cast<uint16_t>(m_nScanSpeed));
    StoreU32LE(f + kOffScanContinue, static_cast<uint32_t>(m_bScanContinue));
    StoreU32LE(f + kOffRecording, static_cast<uint32_t>(m_nRecordingAllowed));
    StoreU32LE(f + kOffPrinterStored, static_cast<uint32_t>(m_bPrinterStored));
    StoreU16LE(f + kOffReserved44, static_cast<uint16_t>(m_nReserved44));
    StoreU32LE(f + kOffReserved48, static_cast<uint32_t>(m_nReserved48));
    StoreU32LE(f + kOffLabSwitch, static_cast<uint32_t>(m_bLabSwitch));
    std::memcpy(f + kOffDevMode, m_DevMode, kDevModeSize);
    std::memcpy(f + kOffDriver, m_szDriver, kDriverSize);
    std::memcpy(f + kOffDevice, m_szDevice, kNameSize);
    std::memcpy(f + kOffPort, m_szPort, kNameSize);
}

// Takes the values as they are, so Read runs IsSound before calling this. The casts bring back the
// sign: a stored 0xFFFF becomes -1.
void CCorPrefs::CopyFromFile(const uint8_t* f)
{
    m_nReserved0 = static_cast<int32_t>(LoadU32LE(f + kOffReserved0));
    m_nReserved4 = static_cast<int16_t>(LoadU16LE(f + kOffReserved4));
    m_bRightIcon = static_cast<int32_t>(LoadU32LE(f + kOffRightIcon));
    m_bLeftIcon = static_cast<int32_t>(LoadU32LE(f + kOffLeftIcon));
    m_bSoundsOn = static_cast<int32_t>(LoadU32LE(f + kOffSoundsOn));
    m_bMiddleIcon = static_cast<int32_t>(LoadU32LE(f + kOffMiddleIcon));
    m_bScanAllowed = static_cast<int32_t>(LoadU32LE(f + kOffScanAllowed));
    m_nScanSpeed = static_cast<int16_t>(LoadU16LE(f + kOffScanSpeed));
    m_bScanContinue = static_cast<int32_t>(LoadU32LE(f + kOffScanContinue));
    m_nRecordingAllowed = static_cast<int32_t>(LoadU32LE(f + kOffRecording));
    m_bPrinterStored = static_cast<int32_t>(LoadU32LE(f + kOffPrinterStored));
    m_nReserved44 = static_cast<int16_t>(LoadU16LE(f + kOffReserved44));
    m_nReserved48 = static_cast<int32_t>(LoadU32LE(f + kOffReserved48));
    m_bLabSwitch = static_cast<int32_t>(LoadU32LE(f + kOffLabSwitch));
    std::memcpy(m_DevMode, f + kOffDevMode, kDevModeSize);
    // The bytes in a file need not contain a terminator, so the names go through CopyName and not
    // a plain memcpy.
    CopyName(m_szDriver, kDriverSize, reinterpret_cast<const char*>(f + kOffDriver));
    CopyName(m_szDevice, kNameSize, reinterpret_cast<const char*>(f + kOffDevice));
    CopyName(m_szPort, kNameSize, reinterpret_cast<const char*>(f + kOffPort));
}

void CCorPrefs::FolderDefaults(uint8_t* file)
{
    // The values are set in a local record, and only its file form reaches the caller, who must
    // provide kRecordSize bytes.
    CCorPrefs defaults;
    defaults.m_nScanSpeed = kFolderScanSpeed;
    defaults.CopyToFile(file);
}

// Null skips a part. The other buffers must take the whole field, kDevModeSize, kDriverSize or
// kNameSize, because the full size is written even for a short name.
void CCorPrefs::GetPrinterSetup(uint8_t* devMode, char* driver, char* device, char* port) const
{
    if (devMode)
        std::memcpy(devMode, m_DevMode, kDevModeSize);
    if (driver)
        CopyName(driver, kDriverSize, m_szDriver);
    if (device)
        CopyName(device, kNameSize, m_szDevice);
    if (port)
        CopyName(port, kNameSize, m_szPort);
}

void* CCorPrefs::ProductRecord(uint16_t& size)
{
    // Cleared first so that a null result comes with a size of 0.
    size = 0;
    return g_CoreApp ? g_CoreApp->GetAppPrefsRecord(&size) : nullptr;
}

// --- the file -------------------------------------------------------------------

std::string CCorPrefs::PathFor(const char* folder)
{
    // Null asks for the current user's folder and an empty string names none. An empty result
    // means that there is no path, and callers give up on it.
    if (!folder) {
        char dir[kMaxPrefsPath];
        if (!GetPrefsPath(dir, sizeof dir))
            return {};
        return UserWorkFile(dir, PrefsFileName());
    }
    if (folder[0] == '\0')
        return {};
    return UserWorkFile(folder, PrefsFileName());
}

int CCorPrefs::Read(const char* folder, uint8_t* buffer)
{
    // A folder names another user's file, which only a caller's buffer
    // can take.
    if (folder && !buffer)
        return 0;
    std::string path = PathFor(folder);
    if (path.empty())
        return 0;
    std::vector<uint8_t> data;
    const bool read = ReadFile(path, data);
    // Nothing is taken from a record that is not whole.
    if (read && data.size() < kRecordSize)
        return 0;
    // When the file was read, the check above has made sure of kRecordSize bytes for IsSound. A
    // missing or corrupt file still returns 1, so success does not tell that a file exists.
    if (!read || !IsSound(data.data())) {
        if (!folder)
            SetDefaults();
        else
            FolderDefaults(buffer);
        return 1;
    }
    if (buffer) {
        std::memcpy(buffer, data.data(), kRecordSize);
        return 1;
    }
    CopyFromFile(data.data());
    return 1;
}

int CCorPrefs::Write(const char* folder, const uint8_t* buffer)
{
    if (folder && !CreateFolderPath(folder))
        return 0;
    std::string path = PathFor(folder);
    if (path.empty())
        return 0;
    std::vector<uint8_t> data(kRecordSize);
    if (buffer)
        std::memcpy(data.data(), buffer, kRecordSize);
    else
        CopyToFile(data.data());
    // Declared at function level so that the lock lasts until WriteAll has replaced the file.
    platform::FileLock lock;
    if (SharedFolder() && !LockForOutput(lock, path))
        return 0;
    return WriteAll(path, data) ? 1 : 0;
}

int CCorPrefs::ReadAppRecord(const char* folder, uint8_t* buffer, uint16_t size)
{
    std::string path = PathFor(folder);
    if (path.empty())
        return 0;
    uint16_t productSize = 0;
    void* product = ProductRecord(productSize);
    // A caller's buffer takes precedence; without one the bytes go straight into the application's
    // live record.
    uint8_t* target = buffer ? buffer : static_cast<uint8_t*>(product);
    uint16_t targetSize = buffer ? size : productSize;
    if (!target)
        return 0;
    std::vector<uint8_t> data;
    const bool read = ReadFile(path, data);
    // A corrupt engine record makes the whole file count as missing.
    if (!read || (data.size() >= kRecordSize && !IsSound(data.data()))) {
        if (!folder) {
            SetDefaults();
        } else if (product && buffer) {
            // The product's defaults, without losing its current values.
            std::vector<uint8_t> saved(static_cast<const uint8_t*>(product),
                                       static_cast<const uint8_t*>(product) + productSize);
            // The defaults can only be had by resetting the live record, so it is saved, reset,
            // copied out and put back. A non-null product implies that g_CoreApp is set.
            g_CoreApp->ResetAppPrefsRecord();
            // The smaller size wins. With a buffer of 40 bytes and a record of 24, the last 16
            // bytes of the buffer stay untouched.
            std::memcpy(buffer, product, std::min(size, productSize));
            std::memcpy(product, saved.data(), productSize);
        }
        return 1;
    }
    // Covers a file that ends before or within the application's record; the target then keeps its
    // contents. Bytes beyond targetSize are ignored, so a longer record is read in part.
    if (data.size() < kRecordSize + targetSize)
        return 0;
    std::memcpy(target, data.data() + kRecordSize, targetSize);
    return 1;
}

int CCorPrefs::WriteAppRecord(const char* folder, const uint8_t* buffer, uint16_t size)
{
    if (folder && !CreateFolderPath(folder))
        return 0;
    std::string path = PathFor(folder);
    if (path.empty())
        return 0;
    uint16_t productSize = 0;
    void* product = ProductRecord(productSize);
    const uint8_t* source = buffer ? buffer : static_cast<const uint8_t*>(product);
    uint16_t sourceSize = buffer ? size : productSize;
    if (!source)
        return 0;
    // Held from the read of the engine record to the write, so no other
    // machine's save falls in between.
    platform::FileLock lock;
    if (SharedFolder() && !LockForOutput(lock, path))
        return 0;
    std::vector<uint8_t> data(kRecordSize);
    std::vector<uint8_t> old;
    // The engine record is carried over byte for byte, since this call is only about the part
    // behind it.
    if (ReadFile(path, old) && old.size() >= kRecordSize && IsSound(old.data())) {
        std::memcpy(data.data(), old.data(), kRecordSize);
    } else if (Exists(path) && old.empty() &&
               access(platform::NativePath(path).c_str(), R_OK) != 0) {
        // A file that is there but cannot be read is somebody's settings:
        // it is not replaced by made-up ones.
        return 0;
    } else {
        // Reached for a missing, short or corrupt file. The engine part then comes from the folder
        // defaults, not from this object's fields.
        FolderDefaults(data.data());
    }
    // The application's record starts right after kRecordSize bytes, where ReadAppRecord looks for
    // it.
    data.insert(data.end(), source, source + sourceSize);
    return WriteAll(path, data) ? 1 : 0;
}

void CCorPrefs::Load()
{
    // Both results are ignored. A missing or corrupt file leaves defaults, while one shorter than
    // the engine record leaves the fields as they were.
    Read(nullptr, nullptr);
    ReadAppRecord(nullptr, nullptr, 0);
}

int CCorPrefs::Save()
{
    // Both records in one replacement of the file, so that no moment leaves
    // a file that holds the engine record alone.
    std::string path = PathFor(nullptr);
    if (path.empty())
        return 0;
    std::vector<uint8_t> data(kRecordSize);
    CopyToFile(data.data());
    uint16_t productSize = 0;
    // Without an application record the file holds the engine record alone.
    if (const void* product = ProductRecord(productSize)) {
        const uint8_t* p = static_cast<const uint8_t*>(product);
        data.insert(data.end(), p, p + productSize);
    }
    platform::FileLock lock;
    if (SharedFolder() && !LockForOutput(lock, path))
        return 0;
    return WriteAll(path, data) ? 1 : 0;
}

// --- folders ----------------------------------------------------------------------

std::string UserDataFolder()
{
    return platform::UserDataFolder();
}

int GetPrefsPath(char* buffer, uint32_t size)
{
    if (!buffer)
        return 0;
    // Emptied before anything can fail, so a caller that ignores the result finds an empty string
    // and not old contents.
    if (size > 0)
        buffer[0] = '\0';
    // Even the shortest result, a single separator, needs a second byte for the terminator.
    if (size < 2)
        return 0;
    std::string folder;
    if (g_CoreApp && (g_CoreApp->IsNsActive() || g_CoreApp->IsNetworkInstallation())) {
        char name[64];
        char path[kMaxPrefsPath];
        if (!CurrentLaunchedKidAndPath(name, sizeof name, path, sizeof path))
            return 0;
        folder = path;
        // In this mode the folder is created when missing. On a network installation it is only
        // checked that no plain file stands in its place; a missing folder passes, and Write
        // creates none when its folder is null.
        if (g_CoreApp->IsNsActive()) {
            if (!CreateFolderPath(folder.c_str()))
                return 0;
        } else {
            // The check needs the bare name: stat fails on a plain file written with a trailing
            // slash, and the conflict would go unnoticed.
            std::string trimmed = folder;
            while (EndsWithSeparator(trimmed))
                trimmed.pop_back();
            if (Exists(trimmed) && !FolderExists(trimmed.c_str()))
                return 0;
        }
    } else {
        // Never the program folder, which is shared data, often read-only,
        // nor the shared temporary folder: the file must last, and a fixed
        // name there is anybody's to plant. Without the user's data folder
        // the preferences are not kept.
        folder = UserDataFolder();
        if (folder.empty())
            return 0;
    }
    // The separator is added before the length is checked, so it counts: "/u/x" becomes "/u/x/"
    // and needs a buffer of 6 with the terminator.
    folder = WithSeparator(folder);
    // A folder cut to fit would be another folder.
    if (folder.size() + 1 > size)
        return 0;
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    return 1;
}

int GetPrefsFolder(char* buffer, uint32_t size)
{
    return GetPrefsPath(buffer, size);
}

void GetPrefsFileName(char* buffer, uint32_t size)
{
    if (!buffer || size == 0)
        return;
    std::string name = PrefsFileName();
    // Unlike the folder, the name is cut to fit: a size of 5 gives its first four characters and
    // the terminator.
    size_t n = std::min<size_t>(name.size(), size - 1);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
}

int FolderExists(const char* path)
{
    if (!path || !path[0])
        return 0;
    std::string p(path);
    // Stopping at one character keeps the root "/" from becoming an empty path.
    while (p.size() > 1 && EndsWithSeparator(p))
        p.pop_back();
    return platform::DirectoryExists(p) ? 1 : 0;
}

int MakeFolder(const char* path)
{
    if (!path || !path[0])
        return 0;
    std::string native = platform::NativePath(path);
    // Makes the last level only, so the parent must exist. EEXIST is also reported for a plain
    // file of that name, which is why FolderExists has the last word.
    return ::mkdir(native.c_str(), 0777) == 0 || errno == EEXIST ? FolderExists(path) : 0;
}

int FileExists(const char* path)
{
    return path && platform::FileExists(path) ? 1 : 0;
}

int CreateFolderPath(const char* path)
{
    if (!path || !path[0])
        return 0;
    std::string p = platform::NativePath(path);
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    // Each level from the top down; the root exists already.
    for (size_t at = p.find('/', 1);; at = p.find('/', at + 1)) {
        // For "/a/b" the levels are "/a" and then "/a/b". The search starts at position 1 so that
        // a leading slash yields no empty level.
        std::string level = at == std::string::npos ? p : p.substr(0, at);
        // EEXIST is let through because another process may create the level between the check and
        // mkdir. Levels made before a failure stay.
        if (!level.empty() && !platform::DirectoryExists(level) &&
            ::mkdir(level.c_str(), 0777) != 0 && errno != EEXIST)
            return 0;
        if (at == std::string::npos)
            break;
    }
    // Catches a plain file at the end of the path, for which mkdir's EEXIST was let through above.
    return platform::DirectoryExists(p) ? 1 : 0;
}

// --- fields of the application's record ----------------------------------------------

namespace {

// Reads one 32-bit member of the live preferences and cuts it to 16 bits, which keeps flags of 0
// and 1 intact. Without an application or its preferences the answer is 0, the same as for a
// cleared flag.
int16_t Field(int32_t CCorPrefs::*field)
{
    CCorPrefs* prefs = g_CoreApp ? g_CoreApp->GetCorPrefs() : nullptr;
    return prefs ? static_cast<int16_t>(prefs->*field) : 0;
}

} // namespace

// The number in this and the following names is the field's offset in the file, here kOffRightIcon
// at 8.
int16_t GetPrefsField8()
{
    return Field(&CCorPrefs::m_bRightIcon);
}

int16_t GetPrefsField12()
{
    return Field(&CCorPrefs::m_bLeftIcon);
}

int16_t GetPrefsField40()
{
    return Field(&CCorPrefs::m_bPrinterStored);
}

int16_t GetPrefsField44()
{
    // m_nReserved44 is a 16-bit member, which the 32-bit member pointer of Field cannot name, so
    // the null checks are repeated here.
    CCorPrefs* prefs = g_CoreApp ? g_CoreApp->GetCorPrefs() : nullptr;
    return prefs ? prefs->m_nReserved44 : 0;
}

int16_t GetPrefsField48()
{
    return Field(&CCorPrefs::m_nReserved48);
}

int16_t GetPrefsField52()
{
    return Field(&CCorPrefs::m_bLabSwitch);
}

int16_t PrefsQueryTrue()
{
    // Does not depend on the preferences or on g_CoreApp, so it also answers before an application
    // exists.
    return 1;
}
