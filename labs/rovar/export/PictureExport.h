#pragma once

// Pictures of the table as files: an engine sprite with the application
// palette written as an 8-bit BMP or PCX. The picture goes to a new file
// beside the chosen one, which replaces it only once the picture is complete,
// so a failure never leaves a cut picture in place of the old one.

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kBmpOpenFailed = -1;
inline constexpr int32_t kPcxOpenFailed = -2;
// A write, flush, close or the final rename failed.
inline constexpr int32_t kPictureWriteFailed = 0x20;

inline constexpr uint32_t kBmpHeaderBytes = 14 + 40 + 256 * 4;
inline constexpr size_t kPcxHeaderBytes = 128;
inline constexpr uint8_t kPcxPaletteMarker = 0x0C;

// 0, kBmpOpenFailed, or kPictureWriteFailed.
int32_t WriteBmpFile(int16_t sprite, const std::string& path);
// 0, kPcxOpenFailed, or kPictureWriteFailed.
int32_t WritePcxFile(int16_t sprite, const std::string& path);

// Appends the run-length code of one row of `width` bytes; returns the width.
int EncodePcxLine(std::vector<uint8_t>& out, const uint8_t* row, int width);

// Where the writers report each failure; nothing is shown to the user here.
void PictureWriteProgress(const char* text);
