/*
 * Checks a PCX image once, keeps its rows run-length coded, and expands them on demand. Read loads
 * a file and hands it to ReadData, which walks every row to prove it complete and to record where
 * it starts. DecodeRow relies on that walk and makes no bounds checks of its own; GetPixel and the
 * two whole-picture decoders differ only in what they do with the bytes it yields. Members are
 * filled only after every check has passed, so a failed load leaves the object empty.
 */
#include "engine/media/CPcxFile.h"

#include "platform/byteorder.h"
#include "platform/files.h"

#include <algorithm>
#include <cstring>

int CPcxFile::Read(const std::string& name)
{
    Free();
    if (name.empty())
        return 0;
    std::vector<uint8_t> file;
    if (!platform::ReadWholeFile(name, file))
        return 0;
    return ReadData(file.data(), file.size());
}

int CPcxFile::ReadData(const uint8_t* data, size_t size)
{
    Free();
    if (!data || size < kHeaderSize)
        return 0;
    const uint8_t bitsPerPixel = data[3];
    if (bitsPerPixel != 8)
        return 0;
    const int16_t xMin = static_cast<int16_t>(platform::LoadU16LE(data + 4));
    const int16_t yMin = static_cast<int16_t>(platform::LoadU16LE(data + 6));
    const int16_t xMax = static_cast<int16_t>(platform::LoadU16LE(data + 8));
    const int16_t yMax = static_cast<int16_t>(platform::LoadU16LE(data + 10));
    const uint8_t planes = data[65];
    const int16_t bytesPerLine = static_cast<int16_t>(platform::LoadU16LE(data + 66));
    const int32_t width = int32_t(xMax) - xMin + 1;
    const int32_t height = int32_t(yMax) - yMin + 1;
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return 0;
    // Rounds the width up to a multiple of four: 101 gives 104.
    const int32_t stride = (width + 3) & ~3;
    // Decoded rows land in rows of the stride; a longer line would run into
    // the next row and past the buffer.
    if (bytesPerLine < 1 || bytesPerLine > stride)
        return 0;

    // With fewer than two planes the last 768 bytes are the palette and are kept out of the coded
    // rows.
    const bool withPalette = planes < 2;
    if (withPalette && size < kHeaderSize + kPaletteSize)
        return 0;
    const size_t codedEnd = withPalette ? size - kPaletteSize : size;

    std::vector<uint8_t> coded(data + kHeaderSize, data + codedEnd);
    std::vector<uint32_t> starts(static_cast<size_t>(height));
    size_t pos = 0;
    // Must step through the codes exactly as DecodeRow does, or the recorded starts would not
    // match. A byte with both top bits set is a run whose low six bits give the length, so 0xC5
    // 0x07 means five sevens; other bytes stand for themselves. A run may overshoot the row end,
    // and the next row then starts after that run.
    for (int32_t y = 0; y < height; ++y) {
        starts[size_t(y)] = uint32_t(pos);
        int count = 0;
        while (count < bytesPerLine) {
            if (pos >= coded.size())
                return 0;
            const uint8_t b = coded[pos];
            if ((b & 0xC0) == 0xC0) {
                if (pos + 1 >= coded.size())
                    return 0;
                count += b & 0x3F;
                pos += 2;
            } else {
                ++count;
                ++pos;
            }
        }
    }

    std::memcpy(m_header, data, kHeaderSize);
    m_data = std::move(coded);
    m_rowStarts = std::move(starts);
    if (withPalette) {
        std::memcpy(m_palette, data + size - kPaletteSize, kPaletteSize);
        m_hasPalette = true;
    }
    m_width = width;
    m_height = height;
    m_stride = stride;
    m_bytesPerLine = bytesPerLine;
    return 1;
}

void CPcxFile::Free()
{
    // clear alone would keep the capacity, so shrink_to_fit asks for the memory back.
    m_data.clear();
    m_data.shrink_to_fit();
    m_rowStarts.clear();
    m_rowStarts.shrink_to_fit();
    m_hasPalette = false;
    m_width = m_height = m_stride = m_bytesPerLine = 0;
}

// Calls put once for each column from 0 to m_bytesPerLine - 1, in order. The row must lie within
// the height of a successfully read picture.
template <typename Put> void CPcxFile::DecodeRow(int y, Put put) const
{
    size_t pos = m_rowStarts[size_t(y)];
    int count = 0;
    // Read checked every row whole, so the walk stays inside the data.
    while (count < m_bytesPerLine) {
        const uint8_t b = m_data[pos++];
        if ((b & 0xC0) == 0xC0) {
            const uint8_t value = m_data[pos++];
            // Cuts an overshooting run: at column 98 of 100, a run of five puts two pixels, while
            // count still grows by five and ends the loop.
            const int n = std::min(b & 0x3F, m_bytesPerLine - count);
            for (int i = 0; i < n; ++i)
                put(count + i, value);
            count += b & 0x3F;
        } else {
            put(count++, b);
        }
    }
}

uint8_t CPcxFile::GetPixel(int x, int y) const
{
    // The limit is the coded line length, not the width, so padding columns can be read too. Each
    // call decodes the whole row, which makes this slow for scanning a picture.
    if (!IsValid() || x < 0 || y < 0 || x >= m_bytesPerLine || y >= m_height)
        return 0;
    uint8_t found = 0;
    DecodeRow(y, [&](int i, uint8_t v) {
        if (i == x)
            found = v;
    });
    return found;
}

// Columns from m_bytesPerLine up to the stride are not written and keep what the buffer held.
size_t CPcxFile::DecodeTo8Bit(uint8_t* buffer, bool bottomUp) const
{
    const size_t size = size_t(m_stride) * size_t(m_height);
    if (!buffer || !IsValid())
        return size;
    for (int y = 0; y < m_height; ++y) {
        uint8_t* row = buffer + size_t(bottomUp ? m_height - 1 - y : y) * m_stride;
        DecodeRow(y, [row](int i, uint8_t v) { row[i] = v; });
    }
    return size;
}

size_t CPcxFile::DecodeTo24Bit(uint8_t* buffer, bool bottomUp) const
{
    // Rows are packed without rounding to four bytes: a line of 101 takes 303.
    const size_t rowSize = size_t(m_bytesPerLine) * 3;
    const size_t size = rowSize * size_t(m_height);
    if (!buffer || !IsValid())
        return size;
    // Comes after the size query, so a null buffer gets the size even when there is no palette.
    if (!m_hasPalette)
        return 0;
    for (int y = 0; y < m_height; ++y) {
        uint8_t* row = buffer + size_t(bottomUp ? m_height - 1 - y : y) * rowSize;
        DecodeRow(
            y, [row, this](int i, uint8_t v) { std::memcpy(row + 3 * i, m_palette + 3 * v, 3); });
    }
    return size;
}
