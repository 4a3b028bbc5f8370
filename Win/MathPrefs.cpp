/*
 * Looks settings up by string-table ids and keeps them in the registry or an INI file. GetString
 * and WriteString turn the ids into names and pass them to BackEndGet and BackEndWrite, which
 * choose the store by the mode set with SetStorage. CPeltraPrefs holds its values in members,
 * filled by Read on the first use of a getter and stored by Write. The application profile is
 * shared by all sets and has to be given before the first access outside INI mode, or the settings
 * go to an INI file instead.
 */
#include "Win/MathPrefs.h"

#include "platform/profile.h"
#include "platform/strings.h"

namespace {

// String ids of the names the product's settings are kept under.
enum : unsigned {
    kSectionGeneral = 61218,
    kKeyCurrentUser = 61223,
    kSectionVersion = 61227,
    kKeyResourcePath = 61228,
    kKeyResourceDirectory = 61229,
    kKeyInstallPath = 61231,
    kDefaultUser = 61232,
};

struct Profile
{
    std::string registryKey;
    std::string profileName;
};

Profile& AppProfile()
{
    static Profile profile;
    return profile;
}

// A string that is present but empty also counts as missing.
bool LoadName(unsigned id, std::string& out)
{
    if (!platform::HasProgramString(id))
        return false;
    out = platform::ProgramString(id);
    return !out.empty();
}

} // namespace

CMathPrefs::CMathPrefs(platform::RegRoot root)
{
    SetStorage(kRegistry, root, nullptr);
}

CMathPrefs::~CMathPrefs()
{
    // Only the flags: a derived set has written itself already.
    CMathPrefs::Write();
}

void CMathPrefs::SetApplicationProfile(std::string registryKey, std::string profileName)
{
    AppProfile().registryKey = std::move(registryKey);
    AppProfile().profileName = std::move(profileName);
}

const std::string& CMathPrefs::GetRegistryKey()
{
    return AppProfile().registryKey;
}

const std::string& CMathPrefs::GetProfileName()
{
    return AppProfile().profileName;
}

void CMathPrefs::SetStorage(int mode, platform::RegRoot root, const char* iniFile)
{
    // Values read from the former store no longer count, so the next EnsureRead reads from the new
    // one.
    m_bDirty = false;
    m_bRead = false;
    m_szIniFile = iniFile ? iniFile : "";
    m_Root = root;
    m_nMode = mode;
    if (mode != kIniFile && root == platform::RegRoot::CurrentUser)
        m_nMode = kProfile;
}

void CMathPrefs::Reset()
{
    m_bDirty = false;
}

void CMathPrefs::Read()
{
    m_bDirty = false;
    m_bRead = true;
}

void CMathPrefs::Write()
{
    m_bDirty = false;
}

void CMathPrefs::EnsureRead()
{
    if (!m_bRead)
        Read();
}

std::string CMathPrefs::KeyOf(const std::string& section) const
{
    return "Software\\" + GetRegistryKey() + "\\" + GetProfileName() + "\\" + section;
}

// The choice of store must stay the same as in BackEndWrite, or a written value is not found
// again. The profile mode ignores m_Root and takes the current user's root. In the registry only
// an absent value gives def; a stored empty string comes back as it is.
std::string CMathPrefs::BackEndGet(const std::string& section, const std::string& key,
                                   const std::string& def)
{
    if (m_nMode == kIniFile)
        return platform::ReadProfileString(m_szIniFile, section, key, def);
    if (GetRegistryKey().empty()) {
        // Without an application key the profile is an INI file of its name.
        return platform::ReadProfileString(GetProfileName() + ".INI", section, key, def);
    }
    platform::RegRoot root = m_nMode == kProfile ? platform::RegRoot::CurrentUser : m_Root;
    auto value = platform::Registry::Default().GetString(root, KeyOf(section), key);
    return value ? *value : def;
}

bool CMathPrefs::BackEndWrite(const std::string& section, const std::string& key,
                              const std::string& value)
{
    if (m_nMode == kIniFile)
        return platform::WriteProfileValue(m_szIniFile, section, key, value);
    if (GetRegistryKey().empty())
        return platform::WriteProfileValue(GetProfileName() + ".INI", section, key, value);
    platform::RegRoot root = m_nMode == kProfile ? platform::RegRoot::CurrentUser : m_Root;
    return platform::Registry::Default().SetString(root, KeyOf(section), key, value);
}

void CMathPrefs::GetString(std::string& out, unsigned sectionId, unsigned keyId, const char* def)
{
    std::string section;
    std::string key;
    // Copied before out is touched: CPeltraPrefs::Read passes the same member as out and as def,
    // so def may point into the string being overwritten.
    std::string fallback = def ? def : "";
    if (!LoadName(sectionId, section) || !LoadName(keyId, key)) {
        out = fallback;
        return;
    }
    out = BackEndGet(section, key, fallback);
}

bool CMathPrefs::WriteString(unsigned sectionId, unsigned keyId, const char* value)
{
    std::string section;
    std::string key;
    if (!LoadName(sectionId, section) || !LoadName(keyId, key) || !value)
        return false;
    return BackEndWrite(section, key, value);
}

int CMathPrefs::GetInt(unsigned sectionId, unsigned keyId, int def)
{
    std::string text;
    GetString(text, sectionId, keyId, "");
    return platform::ParseProfileInt(text, def);
}

bool CMathPrefs::WriteInt(unsigned sectionId, unsigned keyId, int value)
{
    // The temporary string lives until the call has returned, so its c_str() stays valid.
    return WriteString(sectionId, keyId, std::to_string(value).c_str());
}

// --- the product's set -----------------------------------------------------------

CPeltraPrefs::CPeltraPrefs() : CMathPrefs(platform::RegRoot::LocalMachine)
{
}

CPeltraPrefs::~CPeltraPrefs()
{
    // Has to happen here, while the derived members still exist; the base destructor runs later
    // and cannot reach them.
    CPeltraPrefs::Write();
}

// Only the members change; the store keeps its values until Write. A Read after this falls back on
// these values for entries it does not find.
void CPeltraPrefs::Reset()
{
    m_strResourcePath = "C:";
    m_strResourceDirectory = "\\Data\\";
    SetDefaultPaths();
    m_strCurrentUser =
        platform::HasProgramString(kDefaultUser) ? platform::ProgramString(kDefaultUser) : "Guest";
    CMathPrefs::Reset();
}

void CPeltraPrefs::SetDefaultPaths()
{
    m_strInstallPath = m_ModuleFolder;
    m_strDataPath = m_strResourcePath + m_strResourceDirectory;
    m_strWinResPath = m_strDataPath + "WinRes\\";
}

void CPeltraPrefs::Read()
{
    // A one-time import of settings an older installation kept in an INI file.
    std::string install;
    GetString(install, kSectionVersion, kKeyInstallPath, "");
    // An empty install path in the present store starts the import. Each value passes its own
    // content as the default, so an entry absent from the INI file leaves it unchanged, and the
    // WriteString calls then put the result into the registry.
    if (install.empty()) {
        platform::RegRoot root = m_Root;
        SetStorage(kIniFile, root, "Mavo.INI");
        GetString(m_strInstallPath, kSectionVersion, kKeyInstallPath, m_strInstallPath.c_str());
        GetString(m_strResourcePath, kSectionVersion, kKeyResourcePath, m_strResourcePath.c_str());
        GetString(m_strResourceDirectory, kSectionVersion, kKeyResourceDirectory,
                  m_strResourceDirectory.c_str());
        SetStorage(kRegistry, platform::RegRoot::LocalMachine, nullptr);
        WriteString(kSectionVersion, kKeyInstallPath, m_strInstallPath.c_str());
        WriteString(kSectionVersion, kKeyResourcePath, m_strResourcePath.c_str());
        WriteString(kSectionVersion, kKeyResourceDirectory, m_strResourceDirectory.c_str());
    }
    GetString(m_strInstallPath, kSectionVersion, kKeyInstallPath, m_strInstallPath.c_str());
    GetString(m_strResourcePath, kSectionVersion, kKeyResourcePath, m_strResourcePath.c_str());
    GetString(m_strResourceDirectory, kSectionVersion, kKeyResourceDirectory,
              m_strResourceDirectory.c_str());
    SetDefaultPaths();
    GetString(m_strCurrentUser, kSectionGeneral, kKeyCurrentUser, m_strCurrentUser.c_str());
    // Comes last because SetStorage above clears m_bRead; without this call each EnsureRead would
    // read again.
    CMathPrefs::Read();
}

// The data and WinRes paths are left out, as SetDefaultPaths works them out from the stored parts.
void CPeltraPrefs::Write()
{
    WriteString(kSectionVersion, kKeyInstallPath, m_strInstallPath.c_str());
    WriteString(kSectionVersion, kKeyResourcePath, m_strResourcePath.c_str());
    WriteString(kSectionVersion, kKeyResourceDirectory, m_strResourceDirectory.c_str());
    WriteString(kSectionGeneral, kKeyCurrentUser, m_strCurrentUser.c_str());
    CMathPrefs::Write();
}

// The first call may read the store and, through the import, also write to it. The reference shows
// later changes to the member.
const std::string& CPeltraPrefs::GetCurrentUser()
{
    EnsureRead();
    return m_strCurrentUser;
}

const std::string& CPeltraPrefs::GetInstallPath()
{
    EnsureRead();
    return m_strInstallPath;
}
