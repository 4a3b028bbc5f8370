#pragma once

// Machine-wide product settings kept under string-table names, in one of
// three stores: the application profile (the current user's registry root),
// the registry under a chosen root, or a private INI file. CPeltraPrefs is
// the product's set: where it is installed, where its data lie and who the
// current user is.

#include "platform/registry.h"

#include <string>

class CMathPrefs
{
public:
    enum Mode : int {
        kProfile = 0,
        kRegistry = 1,
        kIniFile = 2,
    };

    explicit CMathPrefs(platform::RegRoot root = platform::RegRoot::LocalMachine);
    virtual ~CMathPrefs();
    CMathPrefs(const CMathPrefs&) = delete;
    CMathPrefs& operator=(const CMathPrefs&) = delete;

    virtual void Reset();
    virtual void Read();
    virtual void Write();

    // A mode other than the INI file under the current user's root is the
    // application profile, which lives there already.
    void SetStorage(int mode, platform::RegRoot root, const char* iniFile);
    // Both names come from the string table; when either is missing the
    // default is given, and writes fail.
    void GetString(std::string& out, unsigned sectionId, unsigned keyId, const char* def);
    bool WriteString(unsigned sectionId, unsigned keyId, const char* value);
    int GetInt(unsigned sectionId, unsigned keyId, int def);
    bool WriteInt(unsigned sectionId, unsigned keyId, int value);

    void EnsureRead();
    bool IsDirty() const { return m_bDirty; }
    bool IsRead() const { return m_bRead; }
    int GetMode() const { return m_nMode; }
    const std::string& GetIniFileName() const { return m_szIniFile; }

    // The class library's application key and profile name: values live
    // under Software\<key>\<profile>\<section>.
    static void SetApplicationProfile(std::string registryKey, std::string profileName);
    static const std::string& GetRegistryKey();
    static const std::string& GetProfileName();

protected:
    platform::RegRoot m_Root;
    std::string m_szIniFile;
    int m_nMode = kRegistry;
    bool m_bDirty = false;
    bool m_bRead = false;

private:
    std::string KeyOf(const std::string& section) const;
    std::string BackEndGet(const std::string& section, const std::string& key,
                           const std::string& def);
    bool BackEndWrite(const std::string& section, const std::string& key, const std::string& value);
};

class CPeltraPrefs : public CMathPrefs
{
public:
    CPeltraPrefs();
    ~CPeltraPrefs() override;

    void Reset() override;
    void Read() override;
    void Write() override;

    // The program folder, with its trailing separator.
    void SetModuleFolder(std::string folder) { m_ModuleFolder = std::move(folder); }
    void SetDefaultPaths();

    const std::string& GetCurrentUser();
    const std::string& GetInstallPath();

    std::string m_strResourcePath;
    std::string m_strResourceDirectory;
    std::string m_strDataPath;
    std::string m_strWinResPath;
    std::string m_strInstallPath;
    std::string m_strCurrentUser;

private:
    std::string m_ModuleFolder;
};
