// Any bytes as the program's font file: its faces are added, chosen by the
// engine's names and sizes, measured and drawn, then the file is removed.
#include "platform/fonts.h"
#include "platform/freetype/freetype_fonts.h"
#include "scratch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    // The font set outlives a single call, so faces left registered by one input would still be
    // there for the next.
    static std::unique_ptr<platform::Fonts> fonts = platform::MakeFreeTypeFonts();
    static const std::string path = fuzzing::ScratchFile("VADUDEV1.IDA");
    fuzzing::WriteScratch(path, data, size);
    if (!fonts->AddFontFile(path))
        return 0;
    // One bit per pixel: 64 pixels take 8 bytes a row, and there are 40 rows.
    std::vector<uint8_t> pixels(8 * 40);
    platform::MonoBitmap target{pixels.data(), 64, 40, 8};
    for (const char* face : {"FONTSYS", "FONT0013", "WOBBLET", "NoSuchFace"})
        for (int height : {0, 13, 20, 300}) {
            platform::FontRequest request;
            request.face = face;
            request.height = height;
            // Height 13 is italic at weight 400, height 20 upright at 700, and heights 0 and 300
            // are plain.
            request.weight = height == 20 ? 700 : 400;
            request.italic = height == 13;
            // Even a face that no file supplies must yield a font, so null aborts.
            std::unique_ptr<platform::Font> font = fonts->CreateFont(request);
            if (!font)
                std::abort();
            const std::string text = "Light \x1f\xe9\x01\xff";
            const platform::FontMetrics metrics = font->Metrics();
            if (font->TextWidth(text) < 0 || metrics.height < 0)
                std::abort();
            // The two draws cross the bitmap's edges: one starts 3 pixels left of it, the other 4
            // pixels before its right edge and above its top.
            font->Draw(target, -3, 2, text);
            font->Draw(target, 60, -metrics.height + 1, text);
        }
    if (!fonts->RemoveFontFile(path))
        std::abort();
    return 0;
}
