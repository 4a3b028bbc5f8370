/*
 * Keeps 8-bit pictures in memory, fills them from BMP files, PCX files and bitmap resources, and
 * copies, stretches and shows them. Loaders parse the whole input into a DibPicture with its top
 * row first, and TakePicture moves it into the surface afterwards, so input that fails to parse
 * throws while the surface is still unchanged. Surfaces share the global row order, palette mode
 * and colour tables: InitDibSystem sets the first two and SetPalette refreshes the tables that the
 * colour searches read. Create reads the row order and the mode, so both must be settled before
 * the first surface is made. Copies between surfaces clip first and then work row by row, and the
 * window draws all end in StretchToDC.
 */
#include "engine/media/CDibG.h"

#include "engine/media/SurfaceErrors.h"
#include "engine/media/SurfaceHost.h"
#include "platform/byteorder.h"
#include "platform/display.h"
#include "platform/files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// With 1, FillColourTable writes palette indexes in place of colours. A change of mode does not
// touch tables that are already filled.
int gDibPaletteMode = 0;
// With 2 the top row comes first in memory and the header height is negative; otherwise rows lie
// bottom-up. Row tables are built from this value, so changing it while surfaces exist would leave
// them disagreeing with SetBits, which compares against the current value.
int gRowOrder = 1;
int gWinGActive = 0;
// One table for the whole program: it holds the colours of the last palette set that could supply
// them, whichever surface it was set on.
BitmapInfo gSharedRgbInfo;
BitmapInfo gSharedIndexInfo;

namespace {

int gWinGLoaded = 0;
int gWinGTried = 0;

void ResetSharedHeader(BitmapInfoHeader& h)
{
    h = BitmapInfoHeader();
}

// The colour table is reused as 256 16-bit palette indexes, the layout Windows expects for
// palette-relative DIB colours. Index 5 goes to bytes 10 and 11 as 05 00; the indexes fill the
// first 512 bytes and the other 512 stay zero.
void FillIndexTable(RgbQuad* table)
{
    uint8_t* bytes = reinterpret_cast<uint8_t*>(table);
    std::memset(bytes, 0, sizeof(RgbQuad) * 256);
    for (int i = 0; i < 256; ++i)
        platform::StoreU16LE(bytes + 2 * i, static_cast<uint16_t>(i));
}

constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kColourTableSize = 1024;
constexpr size_t kBmpFileHeaderSize = 14;
// 14 + 40 + 1024 = 1078, the only pixel offset ParseBmpFile accepts.
constexpr size_t kBmpPixelOffset = kBmpFileHeaderSize + kInfoHeaderSize + kColourTableSize;
constexpr size_t kPcxHeaderSize = 128;
constexpr size_t kPcxPaletteSize = 768;

} // namespace

// A picture read from a file or resource and checked, held apart from the
// surface until it is known to be usable.
struct DibPicture
{
    int width = 0;
    int height = 0;
    int32_t rowBytes = 0;
    // False when PCX data comes without colours; table must not be read then.
    bool hasTable = false;
    RgbQuad table[256];
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    std::vector<uint8_t> rows; // top row first, rowBytes each
};

namespace {

// The test is signed, so zero and negative sides fail. That is also how a top-down BMP, which
// stores a negative height, is refused.
bool SideFits(int32_t side)
{
    return side >= 1 && side <= CDibG::kMaxSide;
}

void ReadColourTable(const uint8_t* p, RgbQuad* table)
{
    for (int i = 0; i < 256; ++i, p += 4)
        table[i] = {p[0], p[1], p[2], p[3]};
}

// Swaps each triple from red, green, blue to the blue, green, red order of RgbQuad and clears the
// fourth byte.
void RgbToTable(const uint8_t* rgb, RgbQuad* table)
{
    for (int i = 0; i < 256; ++i, rgb += 3)
        table[i] = {rgb[2], rgb[1], rgb[0], 0};
}

// An info header, a full colour table and bottom-up 8-bit rows; anything
// else (other depths, compression, top-down rows, short data) is refused.
bool ParseDib(const uint8_t* data, size_t size, DibPicture& out);

// Reads fixed offsets in the header, so the size test must stay first. The outputs are written
// only after all checks have passed, and bits points into data, which therefore has to outlive it.
bool ParseDibImpl(const uint8_t* data, size_t size, int& width, int& height, int32_t& xPels,
                  int32_t& yPels, RgbQuad* table, const uint8_t*& bits)
{
    if (size < kInfoHeaderSize + kColourTableSize)
        return false;
    const uint32_t headerSize = platform::LoadU32LE(data);
    const int32_t w = static_cast<int32_t>(platform::LoadU32LE(data + 4));
    const int32_t h = static_cast<int32_t>(platform::LoadU32LE(data + 8));
    const uint16_t planes = platform::LoadU16LE(data + 12);
    const uint16_t bitCount = platform::LoadU16LE(data + 14);
    const uint32_t compression = platform::LoadU32LE(data + 16);
    const uint32_t coloursUsed = platform::LoadU32LE(data + 32);
    if (headerSize != kInfoHeaderSize || planes != 1 || bitCount != 8 || compression != 0)
        return false;
    // In an 8-bit DIB a count of 0 stands for the full 256 colours. A shorter table would move the
    // pixels forward, and they are read at a fixed place after 1024 table bytes.
    if (coloursUsed != 0 && coloursUsed != 256)
        return false;
    if (!SideFits(w) || !SideFits(h))
        return false;
    const size_t image = size_t(DibRowBytes(w)) * size_t(h);
    // The first size test guarantees that this subtraction cannot wrap below zero. Extra bytes
    // after the rows are accepted.
    if (size - kInfoHeaderSize - kColourTableSize < image)
        return false;
    width = w;
    height = h;
    xPels = static_cast<int32_t>(platform::LoadU32LE(data + 24));
    yPels = static_cast<int32_t>(platform::LoadU32LE(data + 28));
    ReadColourTable(data + kInfoHeaderSize, table);
    bits = data + kInfoHeaderSize + kColourTableSize;
    return true;
}

bool ParseDib(const uint8_t* data, size_t size, DibPicture& out)
{
    const uint8_t* bits = nullptr;
    if (!ParseDibImpl(data, size, out.width, out.height, out.xPelsPerMeter, out.yPelsPerMeter,
                      out.table, bits))
        return false;
    out.hasTable = true;
    out.rowBytes = DibRowBytes(out.width);
    out.rows.resize(size_t(out.rowBytes) * size_t(out.height));
    // Turns the bottom-up rows over. With a height of 3, row 0 comes from stored row 2, row 1 from
    // row 1 and row 2 from row 0.
    for (int y = 0; y < out.height; ++y)
        std::memcpy(&out.rows[size_t(y) * out.rowBytes],
                    bits + size_t(out.height - 1 - y) * out.rowBytes, size_t(out.rowBytes));
    return true;
}

bool ParseBmpFile(const uint8_t* data, size_t size, DibPicture& out)
{
    if (size < kBmpFileHeaderSize || data[0] != 'B' || data[1] != 'M')
        return false;
    // The rows are read right after a full colour table; a file that puts
    // them elsewhere would come out shifted.
    if (platform::LoadU32LE(data + 10) != kBmpPixelOffset)
        return false;
    return ParseDib(data + kBmpFileHeaderSize, size - kBmpFileHeaderSize, out);
}

// The header of an 8-bit PCX picture and its run-length-coded rows. A row
// holds bytes-per-line decoded bytes; a run that reaches past the row end is
// cut there. Coded data that ends before the last row refuses the picture.
bool ParsePcx(const uint8_t* data, size_t size, const uint8_t* rgb, DibPicture& out)
{
    if (size < kPcxHeaderSize)
        return false;
    // The corners are inclusive signed 16-bit values: 0 to 319 gives a width of 320. The sums are
    // done in 32 bits, so extreme corners give an oversized or negative side for SideFits to
    // refuse instead of wrapping round.
    const int16_t xMin = static_cast<int16_t>(platform::LoadU16LE(data + 4));
    const int16_t yMin = static_cast<int16_t>(platform::LoadU16LE(data + 6));
    const int16_t xMax = static_cast<int16_t>(platform::LoadU16LE(data + 8));
    const int16_t yMax = static_cast<int16_t>(platform::LoadU16LE(data + 10));
    const int16_t bytesPerLine = static_cast<int16_t>(platform::LoadU16LE(data + 66));
    const int32_t w = int32_t(xMax) - xMin + 1;
    const int32_t h = int32_t(yMax) - yMin + 1;
    if (!SideFits(w) || !SideFits(h))
        return false;
    const int32_t rowBytes = DibRowBytes(w);
    // A line shorter than the picture is not a PCX picture of that width; a
    // longer one than the surface row would run into the next row.
    if (bytesPerLine < w || bytesPerLine > rowBytes)
        return false;

    // Every row takes some coded bytes (a run covers at most 63 pixels), so
    // a picture bigger than its data could describe is refused before its
    // rows are allocated.
    const size_t minRowBytes = bytesPerLine == 1 ? 1 : 2 * size_t((bytesPerLine + 62) / 63);
    if (size - kPcxHeaderSize < minRowBytes * size_t(h))
        return false;

    out.width = w;
    out.height = h;
    out.rowBytes = rowBytes;
    out.hasTable = rgb != nullptr;
    if (rgb)
        RgbToTable(rgb, out.table);
    // Zeroed because the coded lines may be shorter than the surface row; the bytes after
    // bytesPerLine are never written below and stay 0.
    out.rows.assign(size_t(rowBytes) * size_t(h), 0);

    size_t pos = kPcxHeaderSize;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = &out.rows[size_t(y) * rowBytes];
        int count = 0;
        while (count < bytesPerLine) {
            if (pos >= size)
                return false;
            const uint8_t b = data[pos++];
            // Two high bits set mark a run whose length is in the low six bits: C5 07 gives five
            // pixels of 7. A single pixel of value C0 or above therefore has to be coded as a run
            // of one, such as C1 C8.
            if ((b & 0xC0) == 0xC0) {
                if (pos >= size)
                    return false;
                const uint8_t value = data[pos++];
                const int run = b & 0x3F;
                // Without this cut a long run would write into the next row, or past the buffer on
                // the last one. With 10 places left a run of 63 fills 10 and the other 53 are
                // dropped, not carried over. A run of 0 writes nothing but still uses up two
                // bytes, so the loop ends at the latest when the data does.
                const int n = std::min(run, bytesPerLine - count);
                std::memset(row + count, value, size_t(n));
                count += run;
            } else {
                row[count++] = b;
            }
        }
    }
    return true;
}

} // namespace

// Belongs before the first surface is created, since it settles the row order and palette mode
// that Create uses. Shared headers go back to their defaults while the shared colours are left as
// they are.
void InitDibSystem(const char* profileMessage, int noWinG, int /*rowOrder*/)
{
    gWinGActive = 0;
    gWinGLoaded = 0;
    gRowOrder = 1;
    ResetSharedHeader(gSharedRgbInfo.bmiHeader);
    ResetSharedHeader(gSharedIndexInfo.bmiHeader);
    if (noWinG) {
        gWinGTried = 1;
        gWinGLoaded = 0;
    } else {
        LoadWinG(profileMessage);
    }
    // WinG never answers yes here, so the surfaces stay bottom-up in memory.
    LoadWinG(nullptr);
    // Replaces any mode set earlier through SetDibPaletteMode, so a caller that wants its own mode
    // has to set it after this.
    gDibPaletteMode = IsPaletteDevice() ? 1 : 0;
}

void ShutdownDibSystem()
{
}

int LoadWinG(const char* /*profileMessage*/)
{
    gWinGTried = 1;
    gWinGLoaded = 0;
    return 0;
}

void SetDibPaletteMode(int mode)
{
    gDibPaletteMode = mode;
}

int GetDibPaletteMode()
{
    return gDibPaletteMode;
}

// A null palette leaves the shared colours as they were; the index table is rewritten either way
// because it does not depend on the palette.
void SetSharedPalette(const CPalId* palette)
{
    if (palette)
        palette->GetRGBQuads(gSharedRgbInfo.bmiColors);
    FillIndexTable(gSharedIndexInfo.bmiColors);
}

CDibG::CDibG()
{
    m_info.bmiHeader = BitmapInfoHeader();
}

CDibG::~CDibG()
{
    FreeSurface();
}

// After FreeSurface the header still holds the old size, so the size alone proves nothing; both
// buffers have to exist as well.
bool CDibG::IsValid() const
{
    return GetWidth() >= 1 && GetHeight() >= 1 && m_bits && m_rowTable;
}

// An unknown kind does nothing and raises no error, so the surface keeps what it had. A known kind
// that cannot be read or parsed throws instead.
void CDibG::Load(const std::string& name, CPalId* palette, int kind)
{
    switch (kind) {
    case kBmpFile:
        LoadFromBmpFile(name, palette);
        break;
    case kPcxFile:
        LoadFromPcxFile(name, palette);
        break;
    case kResource:
        LoadFromResource(name, palette);
        break;
    default:
        break;
    }
}

// Unlike Load, this keeps the surface's size and its palette pointer: a picture of another size
// throws rather than rebuilding the surface.
void CDibG::Reload(const std::string& name, CPalId* palette, int kind)
{
    switch (kind) {
    case kBmpFile:
        ReloadFromBmpFile(name, palette);
        break;
    case kPcxFile:
        ReloadFromPcxFile(name, palette);
        break;
    case kResource:
        ReloadFromResource(name, palette);
        break;
    default:
        break;
    }
}

// Only pixels and row table go; the header, colour table and palette pointer remain. Clearing
// m_created is what lets the next Create allocate again.
void CDibG::FreeSurface()
{
    m_bits.reset();
    m_rowTable.reset();
    m_created = false;
}

// A surface that does not exist yet takes the source's size and palette first. An existing one of
// another size is left unchanged, and the caller gets the same pointer back in either case.
CDibG* CDibG::AssignSameSize(const CDibG& source)
{
    if (&source == this)
        return this;
    if (!m_created)
        Create(source.GetWidth(), source.GetHeight(), source.GetPalette());
    if (GetWidth() == source.GetWidth() && GetHeight() == source.GetHeight())
        CopyFrom(source, true);
    return this;
}

// On a surface that already exists this returns true without looking at the size or palette passed
// in, so call FreeSurface first to change them. A side below 1 returns false, while one above
// kMaxSide throws.
bool CDibG::Create(int width, int height, CPalId* palette)
{
    if (m_created)
        return true;
    if (width < 1 || height < 1)
        return false;
    if (width > kMaxSide || height > kMaxSide)
        ThrowMemoryError();
    SetWidth(width);
    SetHeight(height);
    SetPalette(palette);
    AllocBits();
    BuildRowTable();
    // Set last, so that a failed allocation leaves the surface marked as not created and a later
    // Create starts again.
    m_created = true;
    return true;
}

int CDibG::SetWidth(int width)
{
    m_info.bmiHeader.biWidth = width;
    m_rowBytes = DibRowBytes(width);
    return m_rowBytes;
}

// A negative height in the header is the DIB sign for top-down rows.
void CDibG::SetHeight(int height)
{
    m_info.bmiHeader.biHeight = gRowOrder == 2 ? -height : height;
}

void CDibG::AllocBits()
{
    // Fresh pixels start at index 0, so a surface never shows stale memory.
    m_bits.reset(new (std::nothrow) uint8_t[GetImageSize()]());
    if (!m_bits)
        ThrowMemoryError();
}

// Maps a picture row, counted from the top, to its byte offset. With 3 rows of 8 bytes stored
// bottom-up, rows 0, 1 and 2 get 16, 8 and 0; stored top-down they get 0, 8 and 16. A table that
// exists is reused at its old length, so the height may change only after FreeSurface.
void CDibG::BuildRowTable()
{
    const int height = GetHeight();
    if (!m_rowTable) {
        m_rowTable.reset(new (std::nothrow) int32_t[size_t(height)]);
        if (!m_rowTable)
            ThrowMemoryError();
    }
    for (int y = 0; y < height; ++y) {
        if (gRowOrder == 2)
            m_rowTable[y] = y * m_rowBytes;
        else
            m_rowTable[height - 1 - y] = y * m_rowBytes;
    }
}

// Picks the first source that applies: indexes in palette mode 1, then the palette's own colours,
// then the file's table. If none does, the table keeps its former contents.
void CDibG::FillColourTable(const RgbQuad* fileTable)
{
    if (gDibPaletteMode == 1)
        FillIndexTable(m_info.bmiColors);
    else if (!(m_palette && m_palette->GetRGBQuads(m_info.bmiColors)) && fileTable)
        std::memcpy(m_info.bmiColors, fileTable, sizeof(m_info.bmiColors));
}

// The shared tables are updated too, so setting a palette on one surface changes what FindColour
// and FindNearestColour answer for all of them.
void CDibG::SetPalette(CPalId* palette)
{
    m_palette = palette;
    FillColourTable(nullptr);
    SetSharedPalette(palette);
}

// The rows must use this surface's row length and cover its whole height, since no size is passed
// to check against. If the order given differs from the one in memory, the rows are copied in
// reverse.
void CDibG::SetBits(const uint8_t* rows, int order)
{
    if (!IsValid() || !rows)
        return;
    const size_t image = GetImageSize();
    if (order == gRowOrder) {
        std::memcpy(m_bits.get(), rows, image);
        return;
    }
    const int height = GetHeight();
    for (int i = 0; i < height; ++i)
        std::memcpy(m_bits.get() + size_t(i) * m_rowBytes,
                    rows + size_t(height - 1 - i) * m_rowBytes, size_t(m_rowBytes));
}

// The common end of every load and reload. The size checks come before any change to the palette
// or the surface.
void CDibG::TakePicture(const DibPicture& picture, CPalId* palette, bool reload)
{
    if (reload) {
        if (!m_created || picture.width != GetWidth() || picture.height != GetHeight())
            ThrowLoadError();
    } else if (m_created && (picture.width != GetWidth() || picture.height != GetHeight())) {
        // Only a change of size frees the surface; a picture of the same size reuses the buffers,
        // and m_created decides below whether Create runs.
        FreeSurface();
    }

    // An empty palette takes the picture's colours, and this has to happen before Create, which
    // copies the palette into the surface and shared tables. A palette that already exists wins
    // over the file, and the pixel indexes are not remapped to it.
    if (picture.hasTable && palette && !palette->IsCreated())
        palette->CreateFromRGBQuad(picture.table);
    if (!m_created)
        Create(picture.width, picture.height, palette);
    else if (!reload)
        m_palette = palette;
    m_info.bmiHeader.biXPelsPerMeter = picture.xPelsPerMeter;
    m_info.bmiHeader.biYPelsPerMeter = picture.yPelsPerMeter;
    // Create has filled the table without knowing the file's colours, so it is filled again here
    // for the case where no palette supplies any.
    FillColourTable(picture.hasTable ? picture.table : nullptr);
    // Going through GetRowPtr places the top-first rows correctly in either memory order.
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(GetRowPtr(y), &picture.rows[size_t(y) * picture.rowBytes],
                    size_t(picture.rowBytes));
}

void CDibG::LoadFromBmpData(const uint8_t* data, size_t size, CPalId* palette)
{
    DibPicture picture;
    if (!data || !ParseBmpFile(data, size, picture))
        ThrowLoadError();
    TakePicture(picture, palette, false);
}

void CDibG::LoadFromBmpFile(const std::string& name, CPalId* palette)
{
    std::vector<uint8_t> file;
    if (!platform::ReadWholeFile(name, file))
        ThrowLoadError();
    LoadFromBmpData(file.data(), file.size(), palette);
}

void CDibG::ReloadFromBmpFile(const std::string& name, CPalId* palette)
{
    std::vector<uint8_t> file;
    DibPicture picture;
    if (!platform::ReadWholeFile(name, file) || !ParseBmpFile(file.data(), file.size(), picture))
        ThrowLoadError();
    TakePicture(picture, palette, true);
}

void CDibG::LoadFromResource(const std::string& name, CPalId* palette)
{
    std::vector<uint8_t> resource;
    DibPicture picture;
    // A bitmap resource starts directly at the info header, without the 14-byte file header, so it
    // goes to ParseDib and not to ParseBmpFile.
    if (!GetSurfaceHost().FindBitmapResource(name, resource) ||
        !ParseDib(resource.data(), resource.size(), picture))
        ThrowLoadError();
    TakePicture(picture, palette, false);
}

void CDibG::ReloadFromResource(const std::string& name, CPalId* palette)
{
    std::vector<uint8_t> resource;
    DibPicture picture;
    if (!GetSurfaceHost().FindBitmapResource(name, resource) ||
        !ParseDib(resource.data(), resource.size(), picture))
        ThrowLoadError();
    TakePicture(picture, palette, true);
}

void CDibG::LoadFromPcxData(const uint8_t* data, size_t size, const uint8_t* rgb, CPalId* palette)
{
    DibPicture picture;
    if (!data || !ParsePcx(data, size, rgb, picture))
        ThrowLoadError();
    TakePicture(picture, palette, false);
}

namespace {

// The colours are the last 768 bytes of the file, 256 triples. Cutting them off the coded part
// keeps the row decoder from reading colours as pixels.
bool ParsePcxFile(const std::vector<uint8_t>& file, DibPicture& picture)
{
    if (file.size() < kPcxHeaderSize + kPcxPaletteSize)
        return false;
    const size_t coded = file.size() - kPcxPaletteSize;
    return ParsePcx(file.data(), coded, file.data() + coded, picture);
}

} // namespace

void CDibG::LoadFromPcxFile(const std::string& name, CPalId* palette)
{
    std::vector<uint8_t> file;
    DibPicture picture;
    if (!platform::ReadWholeFile(name, file) || !ParsePcxFile(file, picture))
        ThrowLoadError();
    TakePicture(picture, palette, false);
}

void CDibG::ReloadFromPcxFile(const std::string& name, CPalId* palette)
{
    std::vector<uint8_t> file;
    DibPicture picture;
    if (!platform::ReadWholeFile(name, file) || !ParsePcxFile(file, picture))
        ThrowLoadError();
    TakePicture(picture, palette, true);
}

void CDibG::ThrowMemoryError() const
{
    throw CMemoryException();
}

void CDibG::ThrowLoadError() const
{
    throw CResourceException();
}

// ---------------------------------------------------------------------------
// Drawing

void CDibG::CopyFrom(const CDibG& source, bool copyColours)
{
    if (&source == this)
        return;
    if (!m_created && !Create(source.GetWidth(), source.GetHeight(), source.GetPalette()))
        return;
    // A source of another size is ignored without an error; use CopyRect or StretchCopy for those.
    if (GetWidth() != source.GetWidth() || GetHeight() != source.GetHeight())
        return;
    if (!IsValid() || !source.IsValid())
        ThrowMemoryError();
    // One block copy is enough because both surfaces have the same size and follow the same global
    // row order.
    std::memcpy(m_bits.get(), source.m_bits.get(), GetImageSize());
    if (copyColours)
        std::memcpy(m_info.bmiColors, source.m_info.bmiColors, sizeof(m_info.bmiColors));
}

// Swaps rows from the outside inwards: with 5 rows, 0 and 4 change places, then 1 and 3, and row 2
// stays. The row table is not changed, so the picture itself ends up upside down.
void CDibG::FlipRows()
{
    const int height = GetHeight();
    if (!IsValid() || height < 2)
        return;
    std::unique_ptr<uint8_t[]> row(new (std::nothrow) uint8_t[size_t(m_rowBytes)]);
    if (!row)
        ThrowMemoryError();
    for (int i = 0; i < height / 2; ++i) {
        uint8_t* a = m_bits.get() + size_t(i) * m_rowBytes;
        uint8_t* b = m_bits.get() + size_t(height - 1 - i) * m_rowBytes;
        std::memcpy(row.get(), a, size_t(m_rowBytes));
        std::memcpy(a, b, size_t(m_rowBytes));
        std::memcpy(b, row.get(), size_t(m_rowBytes));
    }
}

void CDibG::FillNearest(const uint8_t* blueGreenRed)
{
    Fill(static_cast<uint8_t>(FindNearestColour(blueGreenRed)));
}

// Does nothing before the pixels are allocated.
void CDibG::Fill(uint8_t index)
{
    if (m_bits)
        std::memset(m_bits.get(), index, GetImageSize());
}

// Looks for an exact match and falls back on the nearest colour. Index 0 is skipped because
// CopyRectTransparent treats it as see-through, so neither search ever returns it.
int CDibG::FindColour(const uint8_t* bgr) const
{
    for (int i = 1; i < 256; ++i) {
        const RgbQuad& q = gSharedRgbInfo.bmiColors[i];
        if (q.rgbBlue == bgr[0] && q.rgbGreen == bgr[1] && q.rgbRed == bgr[2])
            return i;
    }
    return FindNearestColour(bgr);
}

int CDibG::FindNearestColour(const uint8_t* bgr)
{
    int best = 255;
    // The largest possible sum is 3 * 255 = 765, so entry 1 always replaces this start value. On
    // equal sums the lower index stays.
    int bestSum = 29999;
    for (int i = 1; i < 256; ++i) {
        const RgbQuad& q = gSharedRgbInfo.bmiColors[i];
        const int sum = std::abs(q.rgbBlue - bgr[0]) + std::abs(q.rgbGreen - bgr[1]) +
                        std::abs(q.rgbRed - bgr[2]);
        if (sum < bestSum) {
            bestSum = sum;
            best = i;
        }
    }
    return best;
}

namespace {

// Cuts a block to the parts of both surfaces it covers, moving the two
// corners together.
bool ClipBlock(const CDibG& source, const CDibG& dest, DibPoint& sp, DibPoint& dp, DibSize& size)
{
    if (!source.IsValid() || !dest.IsValid())
        return false;
    // Worked in 64 bits so that negating or adding extreme coordinates cannot overflow.
    int64_t sx = sp.x, sy = sp.y, dx = dp.x, dy = dp.y, w = size.cx, h = size.cy;
    // One cut serves both surfaces, which keeps source and destination pixels paired. With source
    // x -3, destination x 5 and width 10 the cut is 3, leaving source x 0, destination x 8 and
    // width 7.
    const int64_t leftCut = std::max<int64_t>({0, -sx, -dx});
    const int64_t topCut = std::max<int64_t>({0, -sy, -dy});
    sx += leftCut;
    dx += leftCut;
    w -= leftCut;
    sy += topCut;
    dy += topCut;
    h -= topCut;
    w = std::min<int64_t>({w, source.GetWidth() - sx, dest.GetWidth() - dx});
    h = std::min<int64_t>({h, source.GetHeight() - sy, dest.GetHeight() - dy});
    if (w <= 0 || h <= 0)
        return false;
    sp = {int32_t(sx), int32_t(sy)};
    dp = {int32_t(dx), int32_t(dy)};
    size = {int32_t(w), int32_t(h)};
    return true;
}

inline bool Aligned4(int32_t v)
{
    return v % 4 == 0;
}

// Tells whether any of the four bytes is 0, without a loop. For 05000307 the subtraction gives
// 03FF0206, and the masks leave 00800000, so the answer is yes. A borrow can mark a higher byte
// wrongly, but only when a lower byte really is 0, so the yes or no is still right.
inline bool HasZeroByte(uint32_t v)
{
    return ((v - 0x01010101u) & ~v & 0x80808080u) != 0;
}

} // namespace

void CDibG::CopyRect(const CDibG& source, DibPoint sp, DibPoint dp, DibSize size)
{
    if (!ClipBlock(source, *this, sp, dp, size))
        return;
    const int w = size.cx;
    // Whole 32-bit words per row, or any row from another surface (two
    // never share a byte), from the last row (lowest in memory) up, so that
    // a copy within one surface goes the same way as before.
    if ((Aligned4(dp.x) && Aligned4(sp.x) && Aligned4(w)) || &source != this) {
        for (int y = size.cy - 1; y >= 0; --y)
            std::memmove(GetRowPtr(dp.y + y) + dp.x, source.GetRowPtr(sp.y + y) + sp.x, size_t(w));
        return;
    }
    for (int y = size.cy - 1; y >= 0; --y) {
        const uint8_t* s = source.GetRowPtr(sp.y + y) + sp.x;
        uint8_t* d = GetRowPtr(dp.y + y) + dp.x;
        for (int x = 0; x < w; ++x)
            d[x] = s[x];
    }
}

// Source pixels of index 0 leave the destination as it is. When both corners and the width are
// multiples of 4 it goes four pixels at a time: an all-zero word is skipped, a word without zeros
// is stored whole, and only a mixed word is tested byte by byte.
void CDibG::CopyRectTransparent(const CDibG& source, DibPoint sp, DibPoint dp, DibSize size)
{
    if (!ClipBlock(source, *this, sp, dp, size))
        return;
    const int w = size.cx;
    if (Aligned4(dp.x) && Aligned4(sp.x) && Aligned4(w)) {
        const int words = w / 4;
        for (int y = size.cy - 1; y >= 0; --y) {
            const uint8_t* s = source.GetRowPtr(sp.y + y) + sp.x;
            uint8_t* d = GetRowPtr(dp.y + y) + dp.x;
            for (int i = 0; i < words; ++i, s += 4, d += 4) {
                uint32_t v;
                // Copied through memcpy because the pixels are bytes; reading them through a
                // 32-bit pointer would break the language's aliasing rules.
                std::memcpy(&v, s, 4);
                if (v == 0)
                    continue;
                if (!HasZeroByte(v)) {
                    std::memcpy(d, &v, 4);
                    continue;
                }
                for (int b = 0; b < 4; ++b)
                    if (s[b])
                        d[b] = s[b];
            }
        }
        return;
    }
    for (int y = size.cy - 1; y >= 0; --y) {
        const uint8_t* s = source.GetRowPtr(sp.y + y) + sp.x;
        uint8_t* d = GetRowPtr(dp.y + y) + dp.x;
        for (int x = 0; x < w; ++x)
            if (s[x])
                d[x] = s[x];
    }
}

namespace {

// One row of an exact 2x stretch: columns [first, last) of d from the source
// columns the table gives, two by two after a first odd one.
void DoubleRow(uint8_t* d, const uint8_t* s, const int32_t* columns, size_t first, size_t last)
{
    // A destination cut on the left can begin in the middle of a pair. Starting one pixel in, the
    // columns run 0, 1, 1, 2, 2, so the first pixel is written alone and the pairs start after it.
    size_t i = first;
    if (i + 1 < last && columns[i + 1] != columns[i]) {
        d[i] = s[columns[i]];
        ++i;
    }
    if (i >= last)
        return;
    const uint8_t* from = s + columns[i];
    for (; i + 2 <= last; i += 2, ++from)
        d[i] = d[i + 1] = *from;
    // A cut on the right can leave half a pair, which still needs its one pixel.
    if (i < last)
        d[i] = *from;
}

} // namespace

void CDibG::StretchCopy(const CDibG& source, int dl, int dt, int dr, int db, int sl, int st, int sr,
                        int sb)
{
    const int64_t dw = int64_t(dr) - dl;
    const int64_t dh = int64_t(db) - dt;
    if (dw <= 0 || dh <= 0 || !IsValid() || !source.IsValid())
        return;
    // 16.16 steps, in 64 bits so that wide sources cannot overflow.
    const int64_t xstep = ((int64_t(sr) - sl) * 65536) / dw;
    const int64_t ystep = ((int64_t(sb) - st) * 65536) / dh;
    int64_t fx0 = 0;
    int64_t fy = 0;
    int64_t left = dl, top = dt;
    // The source start moves along with the cut. Stretching 100 columns to 200 gives a step of
    // 32768; with the left edge at -10 the start is 327680, which is source column 5.
    if (left < 0) {
        fx0 = -left * xstep;
        left = 0;
    }
    if (top < 0) {
        fy = -top * ystep;
        top = 0;
    }
    const int64_t right = std::min<int64_t>(dr, GetWidth());
    const int64_t bottom = std::min<int64_t>(db, GetHeight());
    if (left >= right || top >= bottom)
        return;

    const int srcW = source.GetWidth();
    const int srcH = source.GetHeight();
    // The source column of each destination column; they move one way only,
    // so those inside the source form one run [first, last).
    std::vector<int32_t> columns(size_t(right - left));
    size_t first = columns.size();
    size_t last = 0;
    int64_t fx = fx0;
    for (size_t i = 0; i < columns.size(); ++i, fx += xstep) {
        const int64_t sx = sl + (fx >> 16);
        columns[i] = int32_t(sx);
        // Columns outside the source get an entry but are never read, as the row loops stay within
        // first and last. The destination pixels there keep their old contents, as do rows that
        // fall outside the source.
        if (sx >= 0 && sx < srcW) {
            first = std::min(first, i);
            last = i + 1;
        }
    }
    if (first >= last)
        return;
    // Exactly twice as wide: every source pixel fills two columns.
    const bool doubles = xstep == 32768;
    // A row that scales from the same source row as the one above is a copy
    // of it.
    int64_t previousSy = -1;
    const uint8_t* previousRow = nullptr;
    for (int64_t y = top; y < bottom; ++y, fy += ystep) {
        const int64_t sy = st + (fy >> 16);
        if (sy < 0 || sy >= srcH)
            continue;
        uint8_t* d = GetRowPtr(int(y)) + left;
        // The start value -1 never matches, because negative source rows are skipped above. When a
        // surface is stretched onto itself each row is scaled afresh, since its source row may
        // have been drawn over in the meantime.
        if (sy == previousSy && source.GetBits() != GetBits()) {
            std::memcpy(d + first, previousRow + first, last - first);
        } else {
            const uint8_t* s = source.GetRowPtr(int(sy));
            if (doubles)
                DoubleRow(d, s, columns.data(), first, last);
            else
                for (size_t i = first; i < last; ++i)
                    d[i] = s[columns[i]];
        }
        previousSy = sy;
        previousRow = d;
    }
}

int CDibG::SetColours(int /*first*/, int /*count*/, const platform::PaletteEntry* /*entries*/)
{
    return 0;
}

// ---------------------------------------------------------------------------
// Copies to the window

int CDibG::Draw(platform::Display* dc, int xd, int yd, int wd, int hd, int xs, int ys, int ws,
                int hs)
{
    return StretchToDC(dc, xd, yd, wd, hd, xs, ys, ws, hs);
}

// Right and bottom are exclusive, so the size is the plain difference of the edges.
int CDibG::Draw(platform::Display* dc, const DibRect& dest, const DibRect& source)
{
    return Draw(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top,
                source.left, source.top, source.right - source.left, source.bottom - source.top);
}

int CDibG::Draw(platform::Display* dc, const DibRect& dest)
{
    return Draw(dc, dest, DibRect{0, 0, GetWidth(), GetHeight()});
}

int CDibG::Draw(platform::Display* dc, int x, int y)
{
    return Draw(dc, x, y, GetWidth(), GetHeight(), 0, 0, GetWidth(), GetHeight());
}

namespace {

// Returns the number of source rows asked for, or 0 when nothing is shown. Empty or negative sizes
// give 0, so the divisions below cannot meet a zero.
int PresentStretched(platform::Display& dc, const platform::IndexedPixels& view, int xd, int yd,
                     int wd, int hd, int xs, int ys, int ws, int hs)
{
    if (wd <= 0 || hd <= 0 || ws <= 0 || hs <= 0)
        return 0;
    // At equal size the picture goes to the display directly, with no scaled copy and no clipping
    // here.
    if (wd == ws && hd == hs) {
        dc.Present(view, xs, ys, ws, hs, xd, yd);
        return hs;
    }
    // Only the part of the destination that the picture shows is scaled.
    const int64_t left = std::max<int64_t>(xd, 0);
    const int64_t top = std::max<int64_t>(yd, 0);
    const int64_t right = std::min<int64_t>(int64_t(xd) + wd, dc.Width());
    const int64_t bottom = std::min<int64_t>(int64_t(yd) + hd, dc.Height());
    if (left >= right || top >= bottom)
        return 0;
    const int w = int(right - left);
    const int h = int(bottom - top);
    // Starts as index 0, which is what shows wherever the source rectangle reaches outside the
    // picture.
    std::vector<uint8_t> scaled(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        // The offset counts from the unclipped edge yd, so a window cutting the top does not shift
        // the picture. Scaling 100 rows to 300, destination offset 7 takes source row 700 / 300 =
        // 2.
        const int64_t sy = ys + ((top + y - yd) * int64_t(hs)) / hd;
        if (sy < 0 || sy >= view.height)
            continue;
        const uint8_t* row = view.top + sy * view.stride;
        for (int x = 0; x < w; ++x) {
            const int64_t sx = xs + ((left + x - xd) * int64_t(ws)) / wd;
            if (sx >= 0 && sx < view.width)
                scaled[size_t(y) * w + x] = row[sx];
        }
    }
    platform::IndexedPixels block{scaled.data(), w, h, w};
    dc.Present(block, 0, 0, w, h, int(left), int(top));
    return hs;
}

} // namespace

int CDibG::StretchToDC(platform::Display* dc, int xd, int yd, int wd, int hd, int xs, int ys,
                       int ws, int hs)
{
    if (!dc || !IsValid())
        return 0;
    // The view starts at the top row and moves down by RowStep, so the display side needs no
    // knowledge of the row order in memory. No colour table goes with it.
    platform::IndexedPixels view{GetRowPtr(0), GetWidth(), GetHeight(), RowStep()};
    return PresentStretched(*dc, view, xd, yd, wd, hd, xs, ys, ws, hs);
}

// Passing one size for both rectangles leads to the unscaled path of PresentStretched.
int CDibG::BlitToDC(platform::Display* dc, DibPoint dest, DibPoint source, DibSize size)
{
    return StretchToDC(dc, dest.x, dest.y, size.cx, size.cy, source.x, source.y, size.cx, size.cy);
}

int CDibG::StretchRectToDC(platform::Display* dc, DibPoint dest, DibSize destSize, DibPoint source,
                           DibSize sourceSize)
{
    return StretchToDC(dc, dest.x, dest.y, destSize.cx, destSize.cy, source.x, source.y,
                       sourceSize.cx, sourceSize.cy);
}

int CDibG::DrawShared(platform::Display* dc, const DibRect& dest)
{
    return DrawShared(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, 0, 0,
                      GetWidth(), GetHeight());
}

int CDibG::DrawShared(platform::Display* dc, int xd, int yd, int wd, int hd, int xs, int ys, int ws,
                      int hs)
{
    if (!IsValid())
        return 0;
    // The height is taken from the header with its sign, so the shared headers state the same row
    // order as this surface. They keep these sizes until the next DrawShared or InitDibSystem.
    gSharedIndexInfo.bmiHeader.biWidth = gSharedRgbInfo.bmiHeader.biWidth = GetWidth();
    gSharedIndexInfo.bmiHeader.biHeight = gSharedRgbInfo.bmiHeader.biHeight =
        m_info.bmiHeader.biHeight;
    // The display shows indexes through its realised palette in either
    // colour mode, so the shared tables give the same picture as the own one.
    return StretchToDC(dc, xd, yd, wd, hd, xs, ys, ws, hs);
}
