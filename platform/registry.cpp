/*
 * Holds the settings in memory as a sorted map of full key paths to sorted maps of values, with
 * one text file behind it. The constructor parses the file once; after that reads are answered
 * from memory, and each setter that changes something writes the whole file again. Public calls on
 * keys and values take the mutex for their full length, the file write included. In the file a key
 * is a bracketed line, followed by lines of name, equals sign, type letter and value.
 */
#include "platform/registry.h"

#include "platform/files.h"
#include "platform/profile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace platform {

namespace {

// Folds ASCII only, independent of the locale, so the maps' sort order cannot shift while the
// program runs.
char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names and values are written with %XX escapes so that any byte survives a
// line-based file.
std::string Escape(std::string_view s)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        // These characters would break the line format or the escapes themselves: "a=b" is written
        // as "a%3Db". Bytes from 0x80 up pass through unchanged.
        if (c == '%' || c == '=' || c == '[' || c == ']' || c < 0x20 || c == 0x7F) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool Unescape(std::string_view s, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // A percent sign needs two characters after it; a cut-off escape rejects the whole string.
        if (i + 2 >= s.size())
            return false;
        char buf[3] = {s[i + 1], s[i + 2], 0};
        char* end;
        long v = std::strtol(buf, &end, 16);
        if (*end)
            return false;
        out += static_cast<char>(v);
        i += 2;
    }
    return true;
}

// Brings the spellings of one path together: "/Software/Orvane/" becomes "Software\Orvane".
// Doubled separators inside the path are kept.
std::string NormaliseKey(std::string_view key)
{
    std::string k(key);
    for (char& c : k)
        if (c == '/')
            c = '\\';
    while (!k.empty() && k.front() == '\\')
        k.erase(0, 1);
    while (!k.empty() && k.back() == '\\')
        k.pop_back();
    return k;
}

} // namespace

// Both maps depend on this being a strict order. Names that differ only in case are the same
// entry, which keeps the spelling it was first stored with.
bool Registry::NoCaseLess::operator()(const std::string& a, const std::string& b) const
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char x = Lower(a[i]), y = Lower(b[i]);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

Registry::Registry(std::string file) : m_file(std::move(file))
{
    Load();
    // A missing file is written straight away, after its folder, with just the heading line if
    // nothing was loaded.
    if (!FileExists(m_file)) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(m_file).parent_path(), ec);
        Save();
    }
}

Registry& Registry::Default()
{
    static Registry reg(JoinPath(ProfileFolder(), "registry"));
    return reg;
}

std::string Registry::KeyPath(RegRoot root, std::string_view key)
{
    std::string k = root == RegRoot::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
    std::string rest = NormaliseKey(key);
    // An empty key names the root itself, with no trailing backslash.
    if (!rest.empty())
        k += "\\" + rest;
    return k;
}

// Takes no lock, since only the constructor calls it.
void Registry::Load()
{
    std::vector<uint8_t> data;
    if (!ReadWholeFile(m_file, data))
        return;
    std::string text(data.begin(), data.end());
    Values* current = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            std::string key;
            // A heading that cannot be decoded clears the current key, so the values below it are
            // dropped instead of landing in the key before.
            current = Unescape(line.substr(1, line.size() - 2), key) ? &m_keys[key] : nullptr;
            continue;
        }
        size_t eq = line.find('=');
        // The type letter must exist, but the value after it may be empty: "name=s" loads as an
        // empty string.
        if (!current || eq == std::string::npos || eq + 2 > line.size())
            continue; // a damaged line is dropped, the rest of the store still loads
        std::string name, value;
        if (!Unescape(line.substr(0, eq), name) || !Unescape(line.substr(eq + 2), value))
            continue;
        char type = line[eq + 1];
        if (type == 's') {
            (*current)[name] = value;
        } else if (type == 'd') {
            char* e;
            unsigned long v = std::strtoul(value.c_str(), &e, 10);
            // Numbers must be decimal to the last character and fit in 32 bits; otherwise the line
            // is skipped.
            if (!*e && !value.empty() && v <= 0xFFFFFFFFul)
                (*current)[name] = static_cast<uint32_t>(v);
        }
    }
}

// Does not lock: the setters call it with the mutex already held, and that mutex is not recursive.
// They have changed the map by then, so false speaks only for the file.
bool Registry::Save() const
{
    std::string out = "# Settings of the KvRovar programs. Written by the programs.\n";
    for (const auto& [key, values] : m_keys) {
        out += "[" + Escape(key) + "]\n";
        for (const auto& [name, value] : values) {
            if (const auto* s = std::get_if<std::string>(&value))
                out += Escape(name) + "=s" + Escape(*s) + "\n";
            else
                out += Escape(name) + "=d" + std::to_string(std::get<uint32_t>(value)) + "\n";
        }
    }
    return WriteFileAtomic(m_file, out.data(), out.size());
}

bool Registry::KeyExists(RegRoot root, std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    return m_keys.count(KeyPath(root, key)) != 0;
}

bool Registry::CreateKey(RegRoot root, std::string_view key)
{
    std::lock_guard lock(m_mutex);
    std::string path = KeyPath(root, key);
    // An existing key counts as success and costs no file write.
    if (m_keys.count(path))
        return true;
    m_keys[path];
    return Save();
}

std::optional<std::string> Registry::GetString(RegRoot root, std::string_view key,
                                               std::string_view name) const
{
    std::lock_guard lock(m_mutex);
    auto k = m_keys.find(KeyPath(root, key));
    if (k == m_keys.end())
        return std::nullopt;
    auto v = k->second.find(std::string(name));
    if (v == k->second.end())
        return std::nullopt;
    // A value of the other type reads as absent; nothing is converted.
    if (const auto* s = std::get_if<std::string>(&v->second))
        return *s;
    return std::nullopt;
}

std::optional<uint32_t> Registry::GetNumber(RegRoot root, std::string_view key,
                                            std::string_view name) const
{
    std::lock_guard lock(m_mutex);
    auto k = m_keys.find(KeyPath(root, key));
    if (k == m_keys.end())
        return std::nullopt;
    auto v = k->second.find(std::string(name));
    if (v == k->second.end())
        return std::nullopt;
    if (const auto* n = std::get_if<uint32_t>(&v->second))
        return *n;
    return std::nullopt;
}

bool Registry::SetString(RegRoot root, std::string_view key, std::string_view name,
                         std::string_view value)
{
    std::lock_guard lock(m_mutex);
    // Creates the key and the value as needed, and replaces a number stored under the same name.
    m_keys[KeyPath(root, key)][std::string(name)] = std::string(value);
    return Save();
}

bool Registry::SetNumber(RegRoot root, std::string_view key, std::string_view name, uint32_t value)
{
    std::lock_guard lock(m_mutex);
    m_keys[KeyPath(root, key)][std::string(name)] = value;
    return Save();
}

bool Registry::DeleteValue(RegRoot root, std::string_view key, std::string_view name)
{
    std::lock_guard lock(m_mutex);
    auto k = m_keys.find(KeyPath(root, key));
    // With nothing to delete the result is false and the file stays as it is. A key remains after
    // its last value goes.
    if (k == m_keys.end() || k->second.erase(std::string(name)) == 0)
        return false;
    return Save();
}

} // namespace platform
