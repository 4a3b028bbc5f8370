#pragma once

// The file types a file dialog offers, read from a 'FIL' item: the dialog's
// filter text ("description|pattern|...||"), then a u16 count and one entry
// per type: extension (NUL-terminated), signature offset, signature length
// (at most 32) and the signature bytes. Types count from 1 in entry order.

#include "engine/media/ResTypes.h"
#include "platform/file_dialog.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr uint32_t kResTypeFileTypes = MakeResType("FIL");
inline constexpr size_t kMaxSignatureBytes = 32;
inline constexpr const char* kAllFilesFilter = "All Files (*.*)|*.*||";

struct CFileType
{
    std::string extension;
    uint8_t signatureOffset = 0;
    std::vector<uint8_t> signature;
};

struct CFileTypeTable
{
    std::string filterText = kAllFilesFilter;
    std::vector<CFileType> types;
    int16_t mode = 0; // 1 for import; 0 for export or without a list

    // The table of the 'FIL' item; without the item, or with one that does
    // not read whole, the table for all files and no types.
    static CFileTypeTable Load(int16_t id, int16_t importMode);
    // The extension of 0-based type n; n past the types is taken as 0; ""
    // without types.
    std::string GetEntry(size_t n) const;
};

// The item's table, or nothing when any part of it runs past the end.
std::optional<CFileTypeTable> ParseFileTypeList(const uint8_t* data, size_t size);

// The filter text with "All Files" appended after its own entries.
std::string WithAllFiles(const std::string& filterText);
// "description|pattern|..." as the dialog's filters.
std::vector<platform::FileFilter> SplitFilterText(const std::string& filterText);

enum : int {
    kUnsupportedFileType = -1,
    kNotAValidFile = -2,
    kFileDoesNotExist = -3,
};

// The 0-based type whose signature the file carries; kUnsupportedFileType
// when none matches, kNotAValidFile for a folder, device, pipe or hidden
// file or one that cannot be read, kFileDoesNotExist for no file at all.
// Only regular files are opened, so a pipe can never hang the dialog.
int CheckFileType(const std::string& path, const CFileTypeTable& table);
