#pragma once

#include "engine/media/CPalId.h"
#include "engine/media/SurfaceTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class Display;
}

struct DibPicture;

// The header of a device-independent bitmap, field for field.
struct BitmapInfoHeader
{
    uint32_t biSize = 40;
    int32_t biWidth = 0;
    int32_t biHeight = 0;
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 8;
    uint32_t biCompression = 0;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};

// Header and colour table together. In palette-index mode the table's 1024
// bytes hold 256 little-endian 16-bit indexes 0..255 and then unused bytes.
struct BitmapInfo
{
    BitmapInfoHeader bmiHeader;
    RgbQuad bmiColors[256];
};

// The surface layer: one set for the whole program.
extern int gDibPaletteMode; // 1 = colour tables hold palette indexes, 0 = RGB
extern int gRowOrder;       // 1 = bottom-up rows, 2 = top-down rows
extern int gWinGActive;     // always 0: the frame never enables WinG
extern BitmapInfo gSharedRgbInfo;
extern BitmapInfo gSharedIndexInfo;

// The frame starts the layer with WinG refused; the WinG surfaces are not part
// of this system, so a request for them leaves the layer on global memory.
void InitDibSystem(const char* profileMessage, int noWinG, int rowOrder);
void ShutdownDibSystem();
int LoadWinG(const char* profileMessage);
void SetDibPaletteMode(int mode);
int GetDibPaletteMode();
// Mirrors the palette's colours into the shared RGB table and puts the
// indexes 0..255 into the shared index table.
void SetSharedPalette(const CPalId* palette);

// The engine's 8-bit off-screen picture. Rows are reached through a table of
// byte offsets in which y = 0 is always the top row of the picture, whatever
// the order the rows lie in memory.
class CDibG
{
public:
    enum LoadKind { kBmpFile = 1, kPcxFile = 2, kResource = 4 };

    // The largest side a surface may have; bigger requests fail like a
    // failed allocation.
    static constexpr int kMaxSide = 16384;

    CDibG();
    virtual ~CDibG();
    CDibG(const CDibG&) = delete;
    CDibG& operator=(const CDibG&) = delete;

    bool IsValid() const;
    bool IsOk() const { return IsValid(); }
    bool IsSelected() const { return false; }

    void CreateWithPalette(int width, int height, CPalId* palette)
    {
        Create(width, height, palette);
    }
    void Assign(const CDibG& source) { CopyFrom(source, true); }

    void Load(const std::string& name, CPalId* palette, int kind);
    void Reload(const std::string& name, CPalId* palette, int kind);
    void FreeSurface();
    CDibG* AssignSameSize(const CDibG& source);

    // Drawing (surface to surface).
    void CopyFrom(const CDibG& source, bool copyColours);
    void FlipRows();
    void FillNearest(const uint8_t* blueGreenRed);
    void Fill(uint8_t index);
    int FindColour(const uint8_t* blueGreenRed) const;
    static int FindNearestColour(const uint8_t* blueGreenRed);
    // Block copies; the block is clipped to both surfaces. The transparent
    // form leaves the destination where the source holds index 0.
    void CopyRect(const CDibG& source, DibPoint sourcePoint, DibPoint destPoint, DibSize size);
    void CopyRectTransparent(const CDibG& source, DibPoint sourcePoint, DibPoint destPoint,
                             DibSize size);
    // Nearest-pixel scaling of the source rectangle onto the destination one
    // (right and bottom exclusive); pixels whose source lies outside the
    // source surface are left as they are.
    void StretchCopy(const CDibG& source, int destLeft, int destTop, int destRight, int destBottom,
                     int sourceLeft, int sourceTop, int sourceRight, int sourceBottom);
    // Only the WinG surfaces keep colours of their own.
    int SetColours(int first, int count, const platform::PaletteEntry* entries);

    // Copies to the window: the display shows the pixels through the palette
    // it has realised. A null display draws nothing and answers 0; otherwise
    // the answer is the number of rows shown.
    int Draw(platform::Display* dc, int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs);
    int Draw(platform::Display* dc, const DibRect& dest, const DibRect& source);
    int Draw(platform::Display* dc, const DibRect& dest);
    int Draw(platform::Display* dc, int x, int y);
    int Draw(platform::Display* dc, DibPoint point) { return Draw(dc, point.x, point.y); }
    int StretchToDC(platform::Display* dc, int xd, int yd, int wd, int hd, int xs, int ys, int ws,
                    int hs);
    int BlitToDC(platform::Display* dc, DibPoint dest, DibPoint source, DibSize size);
    int StretchRectToDC(platform::Display* dc, DibPoint dest, DibSize destSize, DibPoint source,
                        DibSize sourceSize);
    int DrawShared(platform::Display* dc, const DibRect& dest);
    int DrawShared(platform::Display* dc, int xd, int yd, int wd, int hd, int xs, int ys, int ws,
                   int hs);

    // Geometry and access. GetRect's right and bottom are the last pixel.
    DibRect GetRect() const { return {0, 0, GetWidth() - 1, GetHeight() - 1}; }
    DibSize GetSize() const { return {GetWidth(), GetHeight()}; }
    int GetWidth() const { return m_info.bmiHeader.biWidth; }
    int GetHeight() const
    {
        return m_info.bmiHeader.biHeight < 0 ? -m_info.bmiHeader.biHeight
                                             : m_info.bmiHeader.biHeight;
    }
    int GetRowBytes() const { return m_rowBytes; }
    const BitmapInfo* GetInfo() const { return &m_info; }
    BitmapInfo* GetInfo() { return &m_info; }
    uint8_t* GetBits() { return m_bits.get(); }
    const uint8_t* GetBits() const { return m_bits.get(); }
    const int32_t* GetRowTable() const { return m_rowTable.get(); }
    size_t GetImageSize() const { return size_t(GetHeight()) * size_t(m_rowBytes); }
    CPalId* GetPalette() const { return m_palette; }

    uint8_t GetPixel(int x, int y) const { return m_bits[size_t(m_rowTable[y]) + x]; }
    uint8_t GetPixel(DibPoint p) const { return GetPixel(p.x, p.y); }
    uint8_t* GetPixelPtr(int x, int y) { return GetRowPtr(y) + x; }
    uint8_t* GetPixelPtr(DibPoint p) { return GetPixelPtr(p.x, p.y); }
    uint8_t* GetRowPtr(int y) { return m_bits.get() + m_rowTable[y]; }
    const uint8_t* GetRowPtr(int y) const { return m_bits.get() + m_rowTable[y]; }
    int32_t GetPixelOffset(int x, int y) const { return m_rowTable[y] + x; }
    int32_t GetPixelOffset(DibPoint p) const { return GetPixelOffset(p.x, p.y); }
    int32_t GetRowOffset(int y) const { return m_rowTable[y]; }
    void SetPixel(int x, int y, uint8_t index) { m_bits[size_t(m_rowTable[y]) + x] = index; }
    void SetPixel(DibPoint p, uint8_t index) { SetPixel(p.x, p.y, index); }
    // Bytes from one picture row to the next one down, in memory.
    std::ptrdiff_t RowStep() const
    {
        return gRowOrder == 2 ? m_rowBytes : -std::ptrdiff_t(m_rowBytes);
    }

    // Making and loading. Create does nothing on a created surface; it
    // answers false for a size below 1 x 1. The loaders throw
    // CResourceException for a missing or unusable file and leave the
    // surface (and the palette) as they were.
    bool Create(int width, int height, CPalId* palette);
    bool IsCreated() const { return m_created; }
    void LoadFromResource(const std::string& name, CPalId* palette);
    void LoadFromBmpFile(const std::string& name, CPalId* palette);
    // The same reading from a BMP file image of size bytes.
    void LoadFromBmpData(const uint8_t* data, size_t size, CPalId* palette);
    // A PCX file image of size bytes (header included); rgb is 768 bytes of
    // palette or null.
    void LoadFromPcxData(const uint8_t* data, size_t size, const uint8_t* rgb, CPalId* palette);
    void LoadFromPcxFile(const std::string& name, CPalId* palette);
    void ReloadFromResource(const std::string& name, CPalId* palette);
    void ReloadFromBmpFile(const std::string& name, CPalId* palette);
    void ReloadFromPcxFile(const std::string& name, CPalId* palette);

    int SetWidth(int width);
    void SetHeight(int height);
    void AllocBits();
    void BuildRowTable();
    void SetPalette(CPalId* palette);
    // Copies height x row bytes of rows lying in the given order (1 bottom-up,
    // 2 top-down) into the surface.
    void SetBits(const uint8_t* rows, int order);

    [[noreturn]] void ThrowMemoryError() const;
    [[noreturn]] void ThrowLoadError() const;

private:
    void FillColourTable(const RgbQuad* fileTable);
    void TakePicture(const DibPicture& picture, CPalId* palette, bool reload);

    BitmapInfo m_info;
    int32_t m_rowBytes = 0;
    std::unique_ptr<uint8_t[]> m_bits;
    std::unique_ptr<int32_t[]> m_rowTable;
    bool m_created = false;
    CPalId* m_palette = nullptr;
};

// Bytes per row of an 8-bit surface: the width rounded up to a multiple of 4.
inline int32_t DibRowBytes(int width)
{
    return ((width * 8 + 31) / 32) * 4;
}
