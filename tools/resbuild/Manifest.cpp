/*
 * Reads line-based lists that name resource items by type and id. A manifest becomes one Manifest:
 * ParseInto fills it line by line and calls itself for an include, so the block, the palette and
 * the duplicate checks span the included files too. LoadRequirements reads the shorter list of
 * needed items with the same type, id and option parsing, but without a block or duplicate check.
 * Item sources are not opened here, and a bad line throws BuildError.
 */
#include "tools/resbuild/Manifest.h"

#include "tools/resbuild/Error.h"
#include "tools/resbuild/Text.h"

#include <set>

namespace resbuild {

namespace {

// Built on the first call and shared by manifests and requirement lists, so a type added here is
// accepted in both.
const std::set<std::string>& KnownTypes()
{
    static const std::set<std::string> types = {"PAL", "SPR", "SND", "PNT", "SPT", "SP#", "HT#",
                                                "CUR", "IN#", "BY#", "IST", "ANI", "MOV", "FBP",
                                                "CST", "FNT", "LTB", "FIL", "HNF", "AN_"};
    return types;
}

// Options each type takes; flags have no value.
bool KnownOption(const std::string& type, const std::string& key)
{
    if (type == "SPR")
        return key == "size" || key == "compress" || key == "noaa" || key == "colors" ||
               key == "palette" || key == "cell" || key == "cells" || key == "rows" ||
               key == "columns" || key == "minsize" || key == "maxsize" || key == "opaque" ||
               key == "turn";
    if (type == "FNT")
        return key == "pitch";
    // The other types take no options, so any extra word after their source is an error.
    return false;
}

// Reads the words from index from on: size=32x32 gives key size and value 32x32, a bare flag gives
// an empty value. Keys are checked, values are not.
std::map<std::string, std::string> ParseOptions(const std::vector<std::string>& words, size_t from,
                                                const std::string& type, const std::string& file,
                                                int line, bool checksOnly)
{
    std::map<std::string, std::string> options;
    for (size_t i = from; i < words.size(); ++i) {
        const std::string& w = words[i];
        size_t eq = w.find('=');
        std::string key = eq == std::string::npos ? w : w.substr(0, eq);
        std::string value = eq == std::string::npos ? "" : w.substr(eq + 1);
        // Requirements take their own set of keys, whatever the type, except that strings is for
        // IST alone.
        bool ok = checksOnly ? (key == "size" || key == "cell" || key == "cells" || key == "rows" ||
                                key == "columns" || key == "minsize" || key == "maxsize" ||
                                key == "opaque" || (type == "IST" && key == "strings"))
                             : KnownOption(type, key);
        if (!ok)
            throw BuildError(file, line, "'" + key + "' is no option of " + type);
        if (!options.emplace(key, value).second)
            throw BuildError(file, line, "option '" + key + "' given twice");
    }
    return options;
}

int ParseId(const std::string& word, const std::string& file, int line)
{
    return static_cast<int>(ParseInt(word, 0, 32767, file, line, "id"));
}

} // namespace

namespace {

// Adds to m, which all include levels share; depth is 0 for the manifest itself and one more per
// include, up to 8.
void ParseInto(Manifest& m, const std::string& text, const std::string& path, int depth)
{
    for (const TextLine& line : SplitLines(text)) {
        const auto& w = line.words;
        if (w[0] == "include") {
            if (w.size() != 2)
                throw BuildError(path, line.number, "expected 'include <file>'");
            if (m.block < 0)
                throw BuildError(path, line.number, "the 'block' line must come first");
            if (depth >= 8)
                throw BuildError(path, line.number, "includes nest too deep");
            std::string included = RelativeTo(path, w[1]);
            for (const std::string& seen : m.includes)
                if (seen == included)
                    throw BuildError(path, line.number, "'" + w[1] + "' is already included");
            // Recorded before the recursion, so that a file including itself under the same path
            // is caught by the loop above.
            m.includes.push_back(included);
            ParseInto(m, ReadTextFile(included), included, depth + 1);
            continue;
        }
        if (w[0] == "block") {
            if (depth > 0)
                throw BuildError(path, line.number,
                                 "an included file takes its block from the manifest");
            if (w.size() != 2 || m.block >= 0)
                throw BuildError(path, line.number, "expected one line 'block <n>'");
            m.block = static_cast<int>(ParseInt(w[1], 0, 32, path, line.number, "block"));
            continue;
        }
        if (w[0] == "palette") {
            if (depth > 0)
                throw BuildError(path, line.number, "an included file uses the manifest's palette");
            // Unlike items, the palette line may stand before the block line.
            if (w.size() != 2 || !m.palette.empty())
                throw BuildError(path, line.number, "expected one line 'palette <file>'");
            m.palette = RelativeTo(path, w[1]);
            continue;
        }
        if (!KnownTypes().count(w[0]))
            throw BuildError(path, line.number, "unknown item type '" + w[0] + "'");
        if (m.block < 0)
            throw BuildError(path, line.number, "the 'block' line must come first");
        if (w.size() < 3)
            throw BuildError(path, line.number,
                             "expected '<TYPE> <id> <source>' or "
                             "'<TYPE> <id> = <values>'");
        ManifestItem item;
        item.type = w[0];
        item.id = ParseId(w[1], path, line.number);
        item.file = path;
        item.line = line.number;
        // Block 3 owns 3000..3999. In block 32, ParseId's limit ends the range at 32767.
        int lo = m.block * 1000, hi = m.block * 1000 + 999;
        if (item.id < lo || item.id > hi)
            throw BuildError(path, line.number,
                             item.type + " " + std::to_string(item.id) +
                                 " does not belong in block " + std::to_string(m.block) + " (" +
                                 std::to_string(lo) + ".." + std::to_string(hi) + ")");
        // Type and id together are the key, so SPR 3001 and SND 3001 can both exist. Items from
        // included files are in m.items too, hence the file name in the message.
        for (const ManifestItem& other : m.items)
            if (other.type == item.type && other.id == item.id)
                throw BuildError(path, line.number,
                                 item.type + " " + std::to_string(item.id) +
                                     " is already listed on line " + std::to_string(other.line) +
                                     (other.file == path ? "" : " of " + other.file));
        // The '=' must be a word of its own. An inline item keeps an empty source and has no
        // options; its words stay text here, and there may be none at all.
        if (w[2] == "=") {
            item.inline_.assign(w.begin() + 3, w.end());
        } else {
            item.source = RelativeTo(path, w[2]);
            item.options = ParseOptions(w, 3, item.type, path, line.number, false);
        }
        m.items.push_back(std::move(item));
    }
}

} // namespace

Manifest ParseManifest(const std::string& text, const std::string& path)
{
    Manifest m;
    m.path = path;
    ParseInto(m, text, path, 0);
    if (m.block < 0)
        throw BuildError(path, 0, "no 'block' line");
    return m;
}

Manifest LoadManifest(const std::string& path)
{
    return ParseManifest(ReadTextFile(path), path);
}

// Keeps the order of the file, and repeated entries stay in the list.
std::vector<Requirement> LoadRequirements(const std::string& path)
{
    std::vector<Requirement> out;
    for (const TextLine& line : SplitLines(ReadTextFile(path))) {
        const auto& w = line.words;
        if (w.size() < 2 || !KnownTypes().count(w[0]))
            throw BuildError(path, line.number, "expected '<TYPE> <id> [checks]'");
        Requirement r;
        r.type = w[0];
        r.id = ParseId(w[1], path, line.number);
        r.checks = ParseOptions(w, 2, r.type, path, line.number, true);
        r.file = path;
        r.line = line.number;
        out.push_back(std::move(r));
    }
    return out;
}

} // namespace resbuild
