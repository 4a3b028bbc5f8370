/*
 * Gives tests throwaway folders and points the user's environment variables at them. TempDir makes
 * and removes the folder; UserDataDir and FreshUser each own one, save the old variables when made
 * and put them back when destroyed. A destructor's body runs before its members are destroyed, so
 * the environment is restored before the folder goes. The variables belong to the whole process,
 * so objects whose lives overlap must end in the reverse order of their making.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kvtest {

TempDir::TempDir()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "kv-test-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so it needs the string's own writable
    // buffer, and `tmpl` holds the real name afterwards.
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = tmpl;
}

TempDir::~TempDir()
{
    // With an error code remove_all reports a failure instead of throwing, which must not happen
    // in a destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::filesystem::path TempDir::write(const std::string& name, const std::string& bytes) const
{
    std::filesystem::path file = m_path / name;
    // The name may hold subfolders, as in "a/b.txt"; they are made here because ofstream does not
    // create them.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

std::string TempDir::read(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

UserDataDir::UserDataDir() : m_path(m_base.path() / "KvRovar")
{
    // The text is copied before setenv, which may invalidate the pointer from getenv. An empty
    // optional means the variable was not set, and the destructor then unsets it.
    if (const char* old = std::getenv("XDG_DATA_HOME"))
        m_saved = old;
    setenv("XDG_DATA_HOME", m_base.str().c_str(), 1);
    std::filesystem::create_directories(m_path);
}

UserDataDir::~UserDataDir()
{
    if (m_saved)
        setenv("XDG_DATA_HOME", m_saved->c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

std::filesystem::path UserDataDir::write(const std::string& name, const std::string& bytes) const
{
    return m_base.write("KvRovar/" + name, bytes);
}

FreshUser::FreshUser()
{
    for (const auto& [variable, folder] :
         {std::pair{"HOME", "home"}, std::pair{"XDG_DATA_HOME", "data"},
          std::pair{"XDG_CONFIG_HOME", "config"}}) {
        const char* old = std::getenv(variable);
        // A variable that was unset is kept apart from one set to an empty text, so each comes
        // back as it was.
        m_saved.emplace_back(variable, old ? std::optional<std::string>(old) : std::nullopt);
        const std::filesystem::path path = m_base.path() / folder;
        std::filesystem::create_directories(path);
        setenv(variable, path.c_str(), 1);
    }
    std::filesystem::create_directories(DataFolder());
}

FreshUser::~FreshUser()
{
    for (const auto& [variable, old] : m_saved) {
        if (old)
            setenv(variable.c_str(), old->c_str(), 1);
        else
            unsetenv(variable.c_str());
    }
}

} // namespace kvtest
