/*
 * Reads and edits INI files by splitting the whole text into a Document of classified lines,
 * searching that list and, for a write, joining it back into text. Readers go through Load and the
 * section and key searches, then copy out what they found; writers change the list and finish in
 * Save. No Document outlives the call that loaded it, so nothing parsed is kept between calls. The
 * char-pointer calls at the end deal with null arguments and buffer sizes and leave the file work
 * to the string_view functions.
 */
#include "platform/profile.h"
#include "platform/text_copy.h"

#include "platform/files.h"
#include "platform/folders.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace platform {

namespace {

constexpr std::string_view kWinIni = "WIN.INI";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Takes off one pair only, after the caller has trimmed, so blanks inside the quotes survive. The
// length test keeps a lone quote, which is both front and back, from passing as a pair.
std::string_view StripQuotes(std::string_view v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

enum class Kind {
    Other,
    Section,
    Key,
};

struct Line
{
    std::string raw; // without its line end
    std::string eol; // the line end it was read with; empty on a last line without one
    Kind kind = Kind::Other;
    std::string name;  // section or key name, trimmed
    std::string value; // key value, trimmed and unquoted
};

// A file split into lines, with enough about its layout to write it back as it was.
struct Document
{
    std::vector<Line> lines;
    // For lines added: the file's first line end; new files get CR LF.
    std::string eol = "\r\n";
    bool finalEol = true;
    bool existed = false;
};

// Fills kind, name and value but leaves raw alone, so a line that is not edited is written back
// unchanged. The line Size = "a=b" becomes the key Size with the value a=b, because the first '='
// splits it.
void Classify(Line& line, bool first)
{
    std::string_view t = line.raw;
    // The mark stays in raw, so Save writes it back. Without this step a header on the first line
    // would start with the mark and not be seen as '['.
    if (first && t.substr(0, 3) == "\xEF\xBB\xBF")
        t.remove_prefix(3);
    t = Trim(t);
    line.kind = Kind::Other;
    if (t.empty() || t.front() == ';')
        return;
    if (t.front() == '[') {
        size_t close = t.find(']');
        // Text after ']' is ignored, and a header without ']' takes the rest of the line: "[ Main
        // ] x" and "[Main" both give Main.
        std::string_view name = t.substr(1, close == std::string_view::npos ? t.npos : close - 1);
        line.kind = Kind::Section;
        line.name = std::string(Trim(name));
        return;
    }
    size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return;
    line.kind = Kind::Key;
    line.name = std::string(Trim(t.substr(0, eq)));
    line.value = std::string(StripQuotes(Trim(t.substr(eq + 1))));
}

// CR LF, LF and a lone CR each end a line.
Document Parse(std::string_view text)
{
    Document doc;
    doc.finalEol = text.empty() || text.back() == '\n' || text.back() == '\r';
    bool sawEol = false;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find_first_of("\r\n", i);
        Line line;
        if (end == std::string_view::npos) {
            line.raw = std::string(text.substr(i));
            i = text.size();
        } else {
            line.raw = std::string(text.substr(i, end - i));
            // The comparison stops at the end of the text, so a CR as the very last byte is a line
            // end of length 1. "a\r\nb" gives a with CR LF, then b with an empty eol, and finalEol
            // is false.
            size_t eolLength = text.compare(end, 2, "\r\n") == 0 ? 2 : 1;
            line.eol = std::string(text.substr(end, eolLength));
            i = end + eolLength;
            if (!sawEol) {
                doc.eol = line.eol;
                sawEol = true;
            }
        }
        Classify(line, doc.lines.empty());
        doc.lines.push_back(std::move(line));
    }
    return doc;
}

Document Load(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes))
        return {};
    Document doc =
        Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    doc.existed = true;
    return doc;
}

bool Save(const std::string& path, const Document& doc, std::string* error)
{
    // Every line keeps its own line end; a line that has become the last
    // follows the file's old ending, with or without one.
    std::string text;
    for (size_t i = 0; i < doc.lines.size(); ++i) {
        const Line& line = doc.lines[i];
        text += line.raw;
        if (i + 1 < doc.lines.size())
            text += line.eol.empty() ? doc.eol : line.eol;
        else if (doc.finalEol)
            text += line.eol.empty() ? doc.eol : line.eol;
    }
    if (!doc.existed) {
        // Only the settings folder is made on demand; a folder the caller named must exist.
        std::string folder = ProfileFolder();
        // Comparing with the slash included keeps out a sibling folder: for the folder /c/app, the
        // path /c/app2/x.ini differs at the seventh character.
        if (path.compare(0, folder.size() + 1, folder + "/") == 0) {
            std::error_code ec;
            std::filesystem::create_directories(folder, ec);
        }
    }
    return WriteFileAtomic(path, text.data(), text.size(), error);
}

// Index of the header of the first section of the name, or npos.
size_t FindSection(const Document& doc, std::string_view section, size_t from = 0)
{
    for (size_t i = from; i < doc.lines.size(); ++i)
        if (doc.lines[i].kind == Kind::Section && EqualsNoCase(doc.lines[i].name, section))
            return i;
    return std::string::npos;
}

// One past the last line of the section that begins at `header`.
size_t SectionEnd(const Document& doc, size_t header)
{
    size_t i = header + 1;
    while (i < doc.lines.size() && doc.lines[i].kind != Kind::Section)
        ++i;
    return i;
}

// The section's last key line, or its header when it holds no key. Comments and
// blank lines after it belong to what follows and stay where they are.
size_t LastKeyLine(const Document& doc, size_t header)
{
    size_t last = header;
    for (size_t i = header + 1, end = SectionEnd(doc, header); i < end; ++i)
        if (doc.lines[i].kind == Kind::Key)
            last = i;
    return last;
}

// Looks only in the first section of the name, even if a later one holds the key. The pointer goes
// into doc.lines, so it must not be used once doc is gone or its lines have moved.
const Line* FindKey(const Document& doc, std::string_view section, std::string_view key)
{
    size_t header = FindSection(doc, Trim(section));
    if (header == std::string::npos)
        return nullptr;
    key = Trim(key);
    for (size_t i = header + 1, end = SectionEnd(doc, header); i < end; ++i)
        if (doc.lines[i].kind == Kind::Key && EqualsNoCase(doc.lines[i].name, key))
            return &doc.lines[i];
    return nullptr;
}

bool HasLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

bool Fail(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return false;
}

// Checks the untrimmed name, because WriteProfileValue puts it between the brackets as given. With
// a ']' inside, Classify would end the name early: "a]b" would read back as a.
bool ValidSection(std::string_view section, std::string* error)
{
    if (Trim(section).empty() || HasLineBreak(section) || section.find(']') != section.npos)
        return Fail(error, "invalid section name");
    return true;
}

// Refuses names that would not read back: '=' would end the name early, and a leading '[' or ';'
// would make the line a header or a comment.
bool ValidKey(std::string_view key, std::string* error)
{
    std::string_view t = Trim(key);
    if (t.empty() || HasLineBreak(key) || key.find('=') != key.npos || t.front() == '[' ||
        t.front() == ';')
        return Fail(error, "invalid key name");
    return true;
}

// Goes through Classify so that added lines carry the same kind, name and value as parsed ones.
// The eol stays empty, which Save replaces with the document's.
Line MakeLine(std::string raw, bool first = false)
{
    Line line;
    line.raw = std::move(raw);
    Classify(line, first);
    return line;
}

uint32_t CopyOut(std::string_view text, char* out, uint32_t size)
{
    return static_cast<uint32_t>(CopyBounded(out, size, text));
}

// Needs a size of at least 1, which GetPrivateProfileString ensures. With the names ab and cd and
// size 6, ab and its NUL leave room 2, too little for the 3 bytes of cd: c and a NUL are stored,
// then the closing NUL, and the result is 4.
uint32_t CopyList(const std::vector<std::string>& names, char* out, uint32_t size)
{
    if (size == 1) {
        out[0] = '\0';
        return 0;
    }
    // Room for the names; the last byte is kept for the list's closing NUL.
    uint32_t pos = 0;
    uint32_t room = size - 1;
    for (const std::string& name : names) {
        // The cap keeps a huge length from wrapping to a small one. As room is at most UINT32_MAX
        // - 1, a capped name takes the branch that cuts it.
        uint32_t need = static_cast<uint32_t>(std::min<size_t>(name.size() + 1, UINT32_MAX));
        if (need > room) {
            uint32_t part = room > 0 ? room - 1 : 0;
            std::memcpy(out + pos, name.data(), part);
            pos += part;
            if (room > 0)
                out[pos++] = '\0';
            out[pos] = '\0';
            return size - 2;
        }
        std::memcpy(out + pos, name.data(), name.size());
        pos += need;
        out[pos - 1] = '\0';
        room -= need;
    }
    out[pos] = '\0';
    if (pos == 0)
        out[1] = '\0';
    return pos;
}

std::string FileOrWinIni(const char* file)
{
    return ProfilePath(file ? std::string_view(file) : kWinIni);
}

// A name that ends without a file name (empty, a folder, "." or "..") names
// no file; were it mapped, it would stand for a folder such as the settings
// folder itself.
bool NamesAFile(std::string_view file)
{
    size_t slash = file.find_last_of("/\\");
    std::string_view last = slash == std::string_view::npos ? file : file.substr(slash + 1);
    return !last.empty() && last != "." && last != "..";
}

} // namespace

std::string ProfileFolder()
{
    const std::string folder = UserConfigFolder();
    return folder.empty() ? JoinPath("/tmp/.config", "KvRovar") : folder;
}

// A separator anywhere makes the name a path of its own, relative or not: "./a.ini" stays out of
// the settings folder, while "a.ini" goes into it.
std::string ProfilePath(std::string_view file)
{
    if (file.find_first_of("/\\") == std::string_view::npos)
        return NativePath(JoinPath(ProfileFolder(), file));
    return NativePath(file);
}

// Stops at the first character that is not a digit, and gives 0 when there are no digits.
// "4294967301" gives 5: with n at 429496730, the last multiplication by 10 wraps to 4 and the last
// digit adds 1.
int ParseProfileInt(std::string_view value, int def)
{
    value = Trim(value);
    if (value.empty())
        return def;
    size_t i = 0;
    bool negative = false;
    if (value[0] == '+' || value[0] == '-') {
        negative = value[0] == '-';
        i = 1;
    }
    // Unsigned arithmetic: the value wraps modulo 2^32, as the 32-bit result does.
    uint32_t n = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        n = n * 10u + static_cast<uint32_t>(value[i] - '0');
    if (negative)
        n = 0u - n;
    return static_cast<int>(n);
}

std::optional<std::string> ReadProfileValue(std::string_view file, std::string_view section,
                                            std::string_view key)
{
    if (!NamesAFile(file))
        return std::nullopt;
    Document doc = Load(ProfilePath(file));
    if (const Line* line = FindKey(doc, section, key))
        return line->value;
    return std::nullopt;
}

std::string ReadProfileString(std::string_view file, std::string_view section, std::string_view key,
                              std::string_view def)
{
    std::optional<std::string> v = ReadProfileValue(file, section, key);
    return v ? *v : std::string(def);
}

int ReadProfileInt(std::string_view file, std::string_view section, std::string_view key, int def)
{
    std::optional<std::string> v = ReadProfileValue(file, section, key);
    return v ? ParseProfileInt(*v, def) : def;
}

std::vector<std::string> ReadProfileKeys(std::string_view file, std::string_view section)
{
    std::vector<std::string> keys;
    if (!NamesAFile(file))
        return keys;
    Document doc = Load(ProfilePath(file));
    size_t header = FindSection(doc, Trim(section));
    if (header == std::string::npos)
        return keys;
    // A line such as "=5" is a key line with an empty name. It is left out because in CopyList's
    // output an empty name would look like the end of the list.
    for (size_t i = header + 1, end = SectionEnd(doc, header); i < end; ++i)
        if (doc.lines[i].kind == Kind::Key && !doc.lines[i].name.empty())
            keys.push_back(doc.lines[i].name);
    return keys;
}

std::vector<std::string> ReadProfileSections(std::string_view file)
{
    std::vector<std::string> sections;
    if (!NamesAFile(file))
        return sections;
    Document doc = Load(ProfilePath(file));
    for (const Line& line : doc.lines)
        if (line.kind == Kind::Section && !line.name.empty())
            sections.push_back(line.name);
    return sections;
}

// Checks all names and the value before loading, so refused input leaves the file alone. Then a
// missing section is appended with its key, a key that is found has its line rewritten, and a
// missing key is inserted.
bool WriteProfileValue(std::string_view file, std::string_view section, std::string_view key,
                       std::string_view value, std::string* error)
{
    if (!NamesAFile(file))
        return Fail(error, "no file name");
    if (!ValidSection(section, error) || !ValidKey(key, error))
        return false;
    if (HasLineBreak(value))
        return Fail(error, "a value cannot hold a line break");
    std::string path = ProfilePath(file);
    Document doc = Load(path);
    std::string keyText(Trim(key));
    size_t header = FindSection(doc, Trim(section));
    if (header == std::string::npos) {
        // The new section follows the last line straight after, with no
        // blank line between, as other writers of these files do.
        doc.lines.push_back(MakeLine("[" + std::string(section) + "]", doc.lines.empty()));
        doc.lines.push_back(MakeLine(keyText + "=" + std::string(value)));
        doc.finalEol = true;
        return Save(path, doc, error);
    }
    size_t end = SectionEnd(doc, header);
    for (size_t i = header + 1; i < end; ++i) {
        Line& line = doc.lines[i];
        if (line.kind == Kind::Key && EqualsNoCase(line.name, keyText)) {
            // Keep the line's indent and the key as the file spells it.
            size_t indent = 0;
            while (indent < line.raw.size() && IsBlank(line.raw[indent]))
                ++indent;
            std::string eol = std::move(line.eol);
            line = MakeLine(line.raw.substr(0, indent) + line.name + "=" + std::string(value));
            line.eol = std::move(eol);
            return Save(path, doc, error);
        }
    }
    // With [A], x=1, a blank line and [B] at indexes 0 to 3, LastKeyLine gives 1 and the new key
    // goes in at 2, ahead of the blank line.
    size_t at = LastKeyLine(doc, header) + 1;
    doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(at),
                     MakeLine(keyText + "=" + std::string(value)));
    // A new last line is ended even if the file had no final line end. The line before it may then
    // have an empty eol, which Save fills in from the document.
    if (at == doc.lines.size() - 1)
        doc.finalEol = true;
    return Save(path, doc, error);
}

bool DeleteProfileKey(std::string_view file, std::string_view section, std::string_view key,
                      std::string* error)
{
    if (!NamesAFile(file))
        return Fail(error, "no file name");
    std::string path = ProfilePath(file);
    Document doc = Load(path);
    size_t header = FindSection(doc, Trim(section));
    if (header == std::string::npos)
        return true;
    key = Trim(key);
    size_t end = SectionEnd(doc, header);
    size_t before = doc.lines.size();
    // Goes backwards so that an erase shifts only lines already looked at. The test comes before
    // the decrement: with header 0 and end 3 it visits 2, then 1, and leaves the header out.
    for (size_t i = end; i-- > header + 1;)
        if (doc.lines[i].kind == Kind::Key && EqualsNoCase(doc.lines[i].name, key))
            doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(i));
    if (doc.lines.size() == before)
        return true;
    return Save(path, doc, error);
}

bool DeleteProfileSection(std::string_view file, std::string_view section, std::string* error)
{
    if (!NamesAFile(file))
        return Fail(error, "no file name");
    std::string path = ProfilePath(file);
    Document doc = Load(path);
    section = Trim(section);
    bool changed = false;
    // After an erase, the line that followed the section's last key stands at index header, so the
    // search resumes there and not one past it; otherwise a section directly behind would be
    // missed.
    for (size_t header = FindSection(doc, section); header != std::string::npos;
         header = FindSection(doc, section, header)) {
        size_t last = LastKeyLine(doc, header);
        doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(header),
                        doc.lines.begin() + static_cast<std::ptrdiff_t>(last + 1));
        changed = true;
    }
    if (!changed)
        return true;
    if (!doc.lines.empty())
        Classify(doc.lines.front(), true);
    return Save(path, doc, error);
}

uint32_t GetPrivateProfileString(const char* section, const char* key, const char* def, char* out,
                                 uint32_t size, const char* file)
{
    if (!out || size == 0)
        return 0;
    // Tested on the caller's name and not on path: once an empty name is mapped to a folder, the
    // folder's last part would pass as a file name.
    const bool named = !file || NamesAFile(file);
    std::string path = FileOrWinIni(file);
    if (!section)
        return CopyList(named ? ReadProfileSections(path) : std::vector<std::string>{}, out, size);
    if (!key)
        return CopyList(named ? ReadProfileKeys(path, section) : std::vector<std::string>{}, out,
                        size);
    if (std::optional<std::string> v = named ? ReadProfileValue(path, section, key) : std::nullopt)
        return CopyOut(*v, out, size);
    std::string_view d = def ? std::string_view(def) : std::string_view();
    while (!d.empty() && (d.back() == ' ' || d.back() == '\t'))
        d.remove_suffix(1);
    return CopyOut(d, out, size);
}

int GetPrivateProfileInt(const char* section, const char* key, int def, const char* file)
{
    if (!section || !key || (file && !NamesAFile(file)))
        return def;
    return ReadProfileInt(FileOrWinIni(file), section, key, def);
}

// Null arguments choose the operation, tested from the outside in: section, then key, then value.
// Callers learn only success or failure, since no error string is passed on.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file)
{
    if (file && !NamesAFile(file))
        return false;
    if (!section)
        return !key && !value; // nothing is cached, so a flush has nothing to do
    std::string path = FileOrWinIni(file);
    if (!key)
        return DeleteProfileSection(path, section);
    if (!value)
        return DeleteProfileKey(path, section, key);
    return WriteProfileValue(path, section, key, value);
}

uint32_t GetProfileString(const char* section, const char* key, const char* def, char* out,
                          uint32_t size)
{
    return GetPrivateProfileString(section, key, def, out, size, nullptr);
}

} // namespace platform
