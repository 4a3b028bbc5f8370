#pragma once

#include "engine/media/CDibG.h"
#include "engine/media/SurfaceHost.h"
#include "platform/display.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CResMgr;
class CSpriteCache;

namespace surftest {

// A palette display that keeps the shown indexes and the palette, so that a
// test can read the colour of any shown pixel. It counts animations and can
// report every one.
class FakeDisplay : public platform::Display
{
public:
    explicit FakeDisplay(bool paletteDevice = true, int width = 640, int height = 480);

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    bool IsPaletteDevice() const override { return m_paletteDevice; }
    int StaticColours() const override { return m_paletteDevice ? 20 : 0; }
    void GetSystemPalette(int first, int count, platform::PaletteEntry* out) const override;
    void RealizePalette(const platform::PaletteEntry* entries) override;
    void AnimatePalette(int first, int count, const platform::PaletteEntry* entries) override;
    void Present(const platform::IndexedPixels& source, int srcX, int srcY, int width, int height,
                 int dstX, int dstY) override;

    uint8_t Shown(int x, int y) const { return m_pixels[size_t(y) * m_width + x]; }
    platform::PaletteEntry ShownColour(int x, int y) const { return m_palette[Shown(x, y)]; }
    const platform::PaletteEntry& Entry(int i) const { return m_palette[i]; }

    // Each AnimatePalette: the tick it came at and the full palette after it.
    struct Animation
    {
        uint32_t tick;
        std::vector<platform::PaletteEntry> palette;
    };
    std::vector<Animation> animations;
    int realizeCount = 0;

private:
    bool m_paletteDevice;
    int m_width;
    int m_height;
    std::vector<uint8_t> m_pixels;
    platform::PaletteEntry m_palette[256];
};

// The static colour a palette device keeps at an index (0-9, 246-255).
platform::PaletteEntry StaticColour(int index);

// A host for the tests: resource files by block, a sprite cache, the screen,
// brightness, darkest index and beeps it records.
class TestHost : public CSurfaceHost
{
public:
    TestHost();
    ~TestHost() override;

    void GetScreenSize(int& width, int& height) override
    {
        width = screenWidth;
        height = screenHeight;
    }
    double GetPaletteBrightness(int) override { return brightness; }
    void SetDarkestIndex(uint8_t index) override { darkest = index; }
    uint8_t GetDarkestIndex() override { return darkest; }
    CResMgr* GetResMgr(int absoluteId) override;
    CSpriteCache* GetSpriteCache() override { return cache.get(); }
    int NewSprite(int width, int height, bool transparent) override;
    platform::Display* GetDisplay() override { return display; }
    bool FindBitmapResource(const std::string& name, std::vector<uint8_t>& out) override;
    void Trace(const std::string& text) override { traces.push_back(text); }
    void Beep() override { ++beeps; }

    // Writes a resource file for a block and opens it.
    void OpenBlock(int block, const std::vector<uint8_t>& fileBytes, const std::string& path);

    int screenWidth = 640;
    int screenHeight = 480;
    double brightness = 1.0;
    uint8_t darkest = 0;
    platform::Display* display = nullptr;
    std::unique_ptr<CSpriteCache> cache;
    std::map<std::string, std::vector<uint8_t>> bitmaps;
    std::vector<std::string> traces;
    int beeps = 0;
    int nextSpriteId = 989;

private:
    std::map<int, std::unique_ptr<CResMgr>> m_blocks;
};

// A bottom-up 8-bit BMP file image with a full colour table.
std::vector<uint8_t> MakeBmp(int width, int height, const std::vector<uint8_t>& topDownPixels,
                             const RgbQuad* table = nullptr);
// A PCX file image: header, rows coded with runs, 0x0C and the palette.
std::vector<uint8_t> MakePcx(int width, int height, const std::vector<uint8_t>& topDownPixels,
                             const uint8_t* rgb = nullptr, int bytesPerLine = 0);

// Surface pixels, top row first, width bytes per row.
std::vector<uint8_t> Pixels(const CDibG& dib);
void SetPixels(CDibG& dib, const std::vector<uint8_t>& topDown);

// Compares with a PGM (P5, maxval 255) golden; KV_UPDATE_GOLDENS=1 rewrites it.
bool MatchesGolden(const std::string& name, int width, int height,
                   const std::vector<uint8_t>& pixels, std::string* why);

} // namespace surftest
