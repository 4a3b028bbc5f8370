#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// An 8-bit PCX picture held as its run-length-coded rows, a table of where
// each row starts, and the 256-colour palette; decoded on request.
class CPcxFile
{
public:
    static constexpr size_t kHeaderSize = 128;
    static constexpr size_t kPaletteSize = 768;
    static constexpr int kMaxSide = 16384;

    CPcxFile() = default;
    virtual ~CPcxFile() { Free(); }
    CPcxFile(const CPcxFile&) = delete;
    CPcxFile& operator=(const CPcxFile&) = delete;

    virtual bool IsValid() const { return !m_data.empty() && !m_rowStarts.empty(); }
    // 1 on success; 0 (and nothing kept) for a file that cannot be read, is
    // not an 8-bit PCX, or whose rows are not all there.
    virtual int Read(const std::string& name);
    // The same on a file image in memory.
    int ReadData(const uint8_t* data, size_t size);

    // The 768 palette bytes, or null when the file had none (3 planes).
    const uint8_t* GetPalette() const { return m_hasPalette ? m_palette : nullptr; }
    // Byte x of row y; 0 outside the picture.
    uint8_t GetPixel(int x, int y) const;
    // Null buffer: the size needed. Otherwise every row goes to row x stride
    // of the buffer (the file's first row last when bottomUp is set), which
    // must hold that size.
    size_t DecodeTo8Bit(uint8_t* buffer, bool bottomUp) const;
    // As DecodeTo8Bit with three palette bytes (red, green, blue) per pixel
    // in rows of bytes-per-line x 3; 0 (nothing written) without a palette.
    size_t DecodeTo24Bit(uint8_t* buffer, bool bottomUp) const;
    void Free();

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetStride() const { return m_stride; }
    int GetBytesPerLine() const { return m_bytesPerLine; }
    const uint8_t* GetHeader() const { return m_header; }

private:
    // Walks one coded row into out (bytes-per-line bytes, runs cut at the
    // row end); each decoded byte goes through put.
    template <typename Put> void DecodeRow(int y, Put put) const;

    uint8_t m_header[kHeaderSize] = {};
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_stride = 0;
    int32_t m_bytesPerLine = 0;
    std::vector<uint8_t> m_data;
    std::vector<uint32_t> m_rowStarts;
    uint8_t m_palette[kPaletteSize] = {};
    bool m_hasPalette = false;
};
