#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kvtest {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string str() const { return m_path.string(); }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

    // Writes bytes to a file below the folder and returns its path.
    std::filesystem::path write(const std::string& name, const std::string& bytes) const;
    static std::string read(const std::filesystem::path& file);

private:
    std::filesystem::path m_path;
};

// The user's data folder for one scope: XDG_DATA_HOME points at a fresh
// temporary folder while the object lives, and this is its KvRovar folder,
// where the programs keep what they write for the user.
class UserDataDir
{
public:
    UserDataDir();
    ~UserDataDir();
    UserDataDir(const UserDataDir&) = delete;
    UserDataDir& operator=(const UserDataDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string str() const { return m_path.string(); }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }
    std::filesystem::path write(const std::string& name, const std::string& bytes) const;
    static std::string read(const std::filesystem::path& file) { return TempDir::read(file); }

private:
    TempDir m_base;
    std::filesystem::path m_path;
    std::optional<std::string> m_saved;
};

// A user of their own for one scope: HOME, XDG_DATA_HOME and XDG_CONFIG_HOME
// point at fresh, empty folders while the object lives, so that nothing one
// test saved for "the user" (preferences, saved work, settings) reaches the
// next. The old values come back afterwards.
class FreshUser
{
public:
    FreshUser();
    ~FreshUser();
    FreshUser(const FreshUser&) = delete;
    FreshUser& operator=(const FreshUser&) = delete;

    // The programs' own folder in the user's data folder.
    std::filesystem::path DataFolder() const { return m_base.path() / "data" / "KvRovar"; }

private:
    TempDir m_base;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

} // namespace kvtest
