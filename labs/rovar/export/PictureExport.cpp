/*
 * Turns an engine sprite and the current 256-colour palette into a complete picture file on disk.
 * WriteBmpFile and WritePcxFile take the same path: check the sprite, fetch the palette, open a
 * PictureFile, write the header and pixel rows in file order, then call Finish. Bytes go to a
 * temporary file, and the target is replaced only by the rename in Finish. A return before that
 * leaves the cleanup to PictureFile's destructor, so the writers need none of their own.
 */
#include "labs/rovar/export/PictureExport.h"

#include "framework/ModalPanels.h"
#include "framework/SpritePixels.h"
#include "platform/files.h"
#include "platform/trace.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// A picture file under construction: written to a temporary file in the
// target's folder and renamed over the target once everything is written.
class PictureFile
{
public:
    explicit PictureFile(const std::string& path) : m_target(platform::NativePath(path))
    {
        const int fd = platform::CreateReplacementTemp(m_target, m_temp);
        // fdopen takes over the descriptor only when it succeeds, so on failure it is closed here.
        // m_file then stays null, which callers must test through IsOpen before they write.
        if (fd >= 0 && !(m_file = ::fdopen(fd, "wb")))
            ::close(fd);
    }
    ~PictureFile()
    {
        if (m_file)
            std::fclose(m_file);
        // A name still held here means the rename did not happen, so the unfinished file is
        // removed.
        if (!m_temp.empty())
            std::remove(m_temp.c_str());
    }
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    bool IsOpen() const { return m_file != nullptr; }
    bool Write(const void* data, size_t size, const char* failure)
    {
        // An empty block counts as written, without a call to fwrite.
        if (size == 0 || std::fwrite(data, 1, size, m_file) == size)
            return true;
        PictureWriteProgress(failure);
        return false;
    }
    bool Write(const std::vector<uint8_t>& bytes, const char* failure)
    {
        return Write(bytes.data(), bytes.size(), failure);
    }
    // Buffered output reports a full disk at the flush or the close, so both
    // count, as does the rename.
    int32_t Finish()
    {
        // Needs the open descriptor, so it has to come before the close.
        platform::KeepFileMode(::fileno(m_file), m_target);
        // The order matters: fflush hands the buffer to the system, ferror catches an earlier
        // failed write, and fsync waits for the data to be stored. Renaming before that could
        // leave the target's name on incomplete data after a crash.
        const bool written =
            std::fflush(m_file) == 0 && !std::ferror(m_file) && ::fsync(::fileno(m_file)) == 0;
        const bool closed = std::fclose(m_file) == 0;
        // fclose ends the stream even when it reports an error, so the pointer is dropped at once;
        // otherwise the destructor would close it again.
        m_file = nullptr;
        if (!closed)
            PictureWriteProgress("Error closing file");
        if (!written || !closed)
            return kPictureWriteFailed;
        if (std::rename(m_temp.c_str(), m_target.c_str()) != 0) {
            PictureWriteProgress("Error replacing file");
            return kPictureWriteFailed;
        }
        // The temporary name is gone after the rename; clearing it keeps the destructor from
        // trying to remove it.
        m_temp.clear();
        return 0;
    }

private:
    std::string m_target;
    std::string m_temp;
    std::FILE* m_file = nullptr;
};

// Low byte first, as both formats require: 0x1234 is stored as 34 12. Bits above the lower 16 are
// dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

} // namespace

void PictureWriteProgress(const char* text)
{
    platform::Trace(platform::TraceArea::Surface, std::string("picture export: ") + text);
}

int32_t WriteBmpFile(int16_t sprite, const std::string& path)
{
    SpritePixels pixels(sprite);
    // Tested before the PictureFile exists, so an invalid sprite creates no temporary file.
    if (!pixels.IsValid()) {
        PictureWriteProgress("No picture to write");
        return kPictureWriteFailed;
    }
    platform::PaletteEntry palette[256] = {};
    GetPaletteEntries8(0, 256, palette);
    PictureFile file(path);
    if (!file.IsOpen()) {
        PictureWriteProgress("Couldn't open file for writing");
        return kBmpOpenFailed;
    }
    const uint32_t width = uint32_t(pixels.Width());
    const uint32_t height = uint32_t(pixels.Height());
    // Rows are padded to 4 bytes with zeros, whatever the sprite keeps there.
    const uint32_t rowBytes = (width + 3) & ~3u;

    std::vector<uint8_t> header;
    header.push_back('B');
    header.push_back('M');
    // Size of the whole file: a 5 by 3 picture has 8-byte rows, so 24 + 1078 = 1102.
    Put32(header, rowBytes * height + kBmpHeaderBytes);
    Put16(header, 0);
    Put16(header, 0);
    // Offset of the first pixel. It holds only while the blocks written before the rows add up to
    // 14 + 40 + 1024 bytes.
    Put32(header, kBmpHeaderBytes);
    std::vector<uint8_t> info;
    Put32(info, 40);
    Put32(info, width);
    Put32(info, height);
    Put16(info, 1);
    Put16(info, 8);
    for (int field = 0; field < 4; ++field)
        Put32(info, 0); // compression, image size, resolutions
    Put32(info, 256);
    Put32(info, 0);
    std::vector<uint8_t> colours;
    for (const platform::PaletteEntry& e : palette) {
        colours.push_back(e.blue);
        colours.push_back(e.green);
        colours.push_back(e.red);
        colours.push_back(0);
    }
    if (!file.Write(header, "Error writing File header") ||
        !file.Write(info, "Error writing Info header") ||
        !file.Write(colours, "Error writing palette"))
        return kPictureWriteFailed;
    std::vector<uint8_t> row(rowBytes, 0);
    // A positive height in a BMP means the bottom row comes first. The test before the decrement
    // lets the unsigned counter reach row 0 and stop: height 3 gives 2, 1, 0.
    for (uint32_t y = height; y-- > 0;) {
        // Copies only the picture's width, so the padding at the end of the reused buffer keeps
        // its zeros.
        std::memcpy(row.data(), &pixels.At(0, int(y)), width);
        if (!file.Write(row, "Error writing pixel data"))
            return kPictureWriteFailed;
    }
    return file.Finish();
}

// Writes runs as a count byte and a value, and lone bytes as they are. The row 5 5 5 7 becomes C2
// 05, 05, 07: two equal pairs make a run of two, and the third 5 stands alone.
int EncodePcxLine(std::vector<uint8_t>& out, const uint8_t* row, int width)
{
    int i = 0;
    while (i < width) {
        // k counts equal neighbouring pairs from i, so a run of n bytes codes
        // n - 1 of them and leaves its last byte to the next group.
        int k = 0;
        // The count has six bits, hence the limit of 63; a longer run continues in the next group.
        // The width test comes first so that the comparison never reads past the row.
        while (k < 63 && i + k + 1 < width && row[i + k] == row[i + k + 1])
            ++k;
        if (k == 0) {
            // A byte with both top bits set would be read as a count, so it is written as a run of
            // one: C8 becomes C1 C8.
            if (row[i] >= 0xC0)
                out.push_back(0xC1);
            out.push_back(row[i]);
            ++i;
        } else {
            out.push_back(uint8_t(0xC0 | k));
            out.push_back(row[i]);
            i += k;
        }
    }
    return width;
}

int32_t WritePcxFile(int16_t sprite, const std::string& path)
{
    SpritePixels pixels(sprite);
    if (!pixels.IsValid()) {
        PictureWriteProgress("No picture to write");
        return kPictureWriteFailed;
    }
    uint8_t rgb[768] = {};
    uint16_t count = 0;
    // Without a palette the picture is still written, with all colours zero.
    if (!GetPaletteRGB(rgb, &count))
        std::memset(rgb, 0, sizeof rgb);
    PictureFile file(path);
    if (!file.IsOpen()) {
        PictureWriteProgress("Couldn't open file for writing");
        return kPcxOpenFailed;
    }
    const int width = pixels.Width();
    const int height = pixels.Height();

    std::vector<uint8_t> header;
    header.push_back(10); // manufacturer
    header.push_back(5);  // version
    header.push_back(1);  // run-length coded
    header.push_back(8);
    Put16(header, 0);
    Put16(header, 0);
    // PCX stores the last column and row, not the size: a width of 640 is written as 639.
    Put16(header, uint32_t(width - 1) & 0xFFFF);
    Put16(header, uint32_t(height - 1) & 0xFFFF);
    Put16(header, 0);
    Put16(header, 0);
    // The header has room for the first 16 colours only; all 256 follow the pixels.
    header.insert(header.end(), rgb, rgb + 48);
    header.push_back(0);
    header.push_back(1); // planes
    Put16(header, uint32_t(width));
    Put16(header, 1);
    // The fields so far take 70 bytes; 58 zeros fill the rest.
    header.resize(kPcxHeaderBytes, 0);
    if (!file.Write(header, "Error writing header"))
        return kPictureWriteFailed;
    std::vector<uint8_t> line;
    for (int y = 0; y < height; ++y) {
        // Each row is coded alone, so no run crosses into the next one.
        line.clear();
        if (EncodePcxLine(line, &pixels.At(0, y), width) != width ||
            !file.Write(line, "Error writing line"))
            return kPictureWriteFailed;
    }
    // Readers look for this byte 769 bytes before the end, so nothing may follow the palette.
    const uint8_t marker = kPcxPaletteMarker;
    if (!file.Write(&marker, 1, "Error writing palette") ||
        !file.Write(rgb, sizeof rgb, "Error writing palette"))
        return kPictureWriteFailed;
    return file.Finish();
}
