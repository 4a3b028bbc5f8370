#pragma once

#include <filesystem>
#include <string>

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

} // namespace kvtest
