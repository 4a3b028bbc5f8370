// The BMP reader of the surfaces, on any bytes: it either loads a picture it
// can describe or refuses with the resource exception.
#include "engine/media/CDibG.h"
#include "engine/media/SurfaceErrors.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CPalId palette;
    CDibG dib;
    try {
        dib.LoadFromBmpData(data, size, &palette);
    } catch (const CResourceException&) {
        return 0;
    } catch (const CMemoryException&) {
        return 0;
    }
    // Touch every pixel the surface claims to have.
    unsigned sum = 0;
    for (int y = 0; y < dib.GetHeight(); ++y)
        for (int x = 0; x < dib.GetWidth(); ++x)
            sum += dib.GetPixel(x, y);
    return sum == 0xFFFFFFFFu;
}
