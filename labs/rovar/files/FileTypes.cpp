/*
 * Reads lists of file types from their resource form, prepares their filter text for the dialog
 * and recognises files by their leading or offset signature bytes. Load passes the item through
 * ParseFileTypeList, which yields a whole table or nothing. The filter text then goes through
 * WithAllFiles, if wanted, and SplitFilterText. CheckFileType uses the table's types and mode, and
 * its 0-based answer is an index into those types.
 */
#include "labs/rovar/files/FileTypes.h"

#include "framework/EResources.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<CFileTypeTable> ParseFileTypeList(const uint8_t* data, size_t size)
{
    if (!data)
        return std::nullopt;
    const auto* end = data + size;
    const auto* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    // The three bytes are the NUL itself and the two bytes of the count.
    if (!nul || end - nul < 3)
        return std::nullopt;
    CFileTypeTable table;
    table.filterText.assign(reinterpret_cast<const char*>(data), size_t(nul - data));
    const uint8_t* p = nul + 1;
    const unsigned count = unsigned(p[0]) | unsigned(p[1]) << 8;
    p += 2;
    for (unsigned i = 0; i < count; ++i) {
        // At the end of the data the search length is zero and finds nothing, so a count larger
        // than the list is refused.
        const auto* extEnd = static_cast<const uint8_t*>(std::memchr(p, 0, size_t(end - p)));
        if (!extEnd || end - extEnd < 3)
            return std::nullopt;
        CFileType type;
        type.extension.assign(reinterpret_cast<const char*>(p), size_t(extEnd - p));
        type.signatureOffset = extEnd[1];
        const size_t length = extEnd[2];
        p = extEnd + 3;
        // CheckFileType reads signatures into a buffer of kMaxSignatureBytes, so a longer one must
        // not get into a table.
        if (length > kMaxSignatureBytes || size_t(end - p) < length)
            return std::nullopt;
        type.signature.assign(p, p + length);
        p += length;
        table.types.push_back(std::move(type));
    }
    return table;
}

CFileTypeTable CFileTypeTable::Load(int16_t id, int16_t importMode)
{
    CFileTypeTable table;
    const CResourceCopy item(kResTypeFileTypes, id);
    if (!item.Data() || item.Size() == 0)
        return table;
    if (auto parsed = ParseFileTypeList(static_cast<const uint8_t*>(item.Data()), item.Size())) {
        // The mode is set only for a list that was read whole. Otherwise it stays 0, and
        // CheckFileType lets every path pass.
        table = std::move(*parsed);
        table.mode = importMode ? 1 : 0;
    }
    return table;
}

std::string CFileTypeTable::GetEntry(size_t n) const
{
    if (types.empty())
        return {};
    return types[n < types.size() ? n : 0].extension;
}

std::string WithAllFiles(const std::string& filterText)
{
    // Drops the closing "||" so that more entries can follow: "Text|*.txt||" becomes
    // "Text|*.txt|All Files (*.*)|*.*||". Text without a closing mark is kept whole.
    std::string text = filterText.substr(0, filterText.find("||"));
    if (text.empty() || text.back() != '|')
        text += '|';
    return text + kAllFilesFilter;
}

std::vector<platform::FileFilter> SplitFilterText(const std::string& filterText)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < filterText.size()) {
        const size_t bar = filterText.find('|', start);
        const size_t stop = bar == std::string::npos ? filterText.size() : bar;
        parts.push_back(filterText.substr(start, stop - start));
        start = stop + 1;
    }
    std::vector<platform::FileFilter> filters;
    // Takes the parts in pairs. "A|*.a||" splits into "A", "*.a" and an empty part, which has no
    // partner and is left out.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty())
            break; // the closing "||"
        filters.push_back({parts[i], parts[i + 1]});
    }
    return filters;
}

int CheckFileType(const std::string& path, const CFileTypeTable& table)
{
    // Passes as type 0 without looking at the file, even when there is none.
    if (table.mode == 0)
        return 0;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return kFileDoesNotExist;
    const size_t slash = path.rfind('/');
    const bool hidden = path.compare(slash == std::string::npos ? 0 : slash + 1, 1, ".") == 0;
    if (!S_ISREG(st.st_mode) || hidden)
        return kNotAValidFile;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return kNotAValidFile;
    struct stat opened;
    int result = kUnsupportedFileType;
    // The path may have come to name something else since the stat, so the opened file itself is
    // tested again.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))
        result = kNotAValidFile;
    // The first match wins, so the order of entries matters: a type with an empty signature
    // matches any file that gets this far and hides the types after it.
    for (size_t i = 0; result == kUnsupportedFileType && i < table.types.size(); ++i) {
        const CFileType& type = table.types[i];
        uint8_t bytes[kMaxSignatureBytes];
        const ssize_t got = ::pread(fd, bytes, type.signature.size(), type.signatureOffset);
        // A file too short for the signature does not match it.
        if (got == ssize_t(type.signature.size()) &&
            std::memcmp(bytes, type.signature.data(), type.signature.size()) == 0)
            result = int(i);
    }
    ::close(fd);
    return result;
}
