// The two PCX readers (the picture file and the surface loader) on any bytes.
#include "engine/media/CDibG.h"
#include "engine/media/CPcxFile.h"
#include "engine/media/SurfaceErrors.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CPcxFile pcx;
    if (pcx.ReadData(data, size)) {
        // The call with a null buffer only supplies the size; the next call fills a buffer of that
        // size.
        std::vector<uint8_t> eight(pcx.DecodeTo8Bit(nullptr, false));
        pcx.DecodeTo8Bit(eight.data(), true);
        std::vector<uint8_t> rgb(pcx.DecodeTo24Bit(nullptr, false));
        pcx.DecodeTo24Bit(rgb.data(), false);
        // Probes both sides of each row limit: for 10 bytes per line, x is -1, 0, 5, 9 and 10.
        for (int x :
             {-1, 0, pcx.GetBytesPerLine() / 2, pcx.GetBytesPerLine() - 1, pcx.GetBytesPerLine()})
            pcx.GetPixel(x, pcx.GetHeight() - 1);
    }

    CDibG dib;
    try {
        // The last 768 bytes, 256 colours of 3 bytes, double as the palette; shorter input passes
        // null.
        const uint8_t* palette = size >= 768 ? data + size - 768 : nullptr;
        dib.LoadFromPcxData(data, size, palette, nullptr);
    } catch (const CResourceException&) {
    } catch (const CMemoryException&) {
    }
    return 0;
}
