#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

// A small registry: keys under two roots hold named string and 32-bit number
// values. Key paths use backslashes ("Software\\Orvane") and, like value
// names, compare without regard to ASCII case. The store is one text file,
// read when opened and rewritten (through a temporary file) after each change.
enum class RegRoot {
    LocalMachine,
    CurrentUser,
};

class Registry
{
public:
    using Value = std::variant<std::string, uint32_t>;

    // Opens (and creates when missing) the store in `file`.
    explicit Registry(std::string file);

    // The store of this user: $XDG_CONFIG_HOME/KvRovar/registry (or
    // ~/.config/KvRovar/registry), opened on first use.
    static Registry& Default();

    bool KeyExists(RegRoot root, std::string_view key) const;
    bool CreateKey(RegRoot root, std::string_view key);
    std::optional<std::string> GetString(RegRoot root, std::string_view key,
                                         std::string_view name) const;
    std::optional<uint32_t> GetNumber(RegRoot root, std::string_view key,
                                      std::string_view name) const;
    bool SetString(RegRoot root, std::string_view key, std::string_view name,
                   std::string_view value);
    bool SetNumber(RegRoot root, std::string_view key, std::string_view name, uint32_t value);
    bool DeleteValue(RegRoot root, std::string_view key, std::string_view name);

    const std::string& File() const { return m_file; }

private:
    struct NoCaseLess
    {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using Values = std::map<std::string, Value, NoCaseLess>;
    using Keys = std::map<std::string, Values, NoCaseLess>;

    static std::string KeyPath(RegRoot root, std::string_view key);
    void Load();
    bool Save() const;

    std::string m_file;
    Keys m_keys;
    mutable std::mutex m_mutex;
};

} // namespace platform
