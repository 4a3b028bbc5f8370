// A text box of 400 characters in a 300-pixel column, in the book's page
// font as the resource builder draws it: laid out and drawn into its
// picture, next to a memcpy of the same box area.
#include "bench_engine.h"

#include "engine/runtime/ScreenApi.h"
#include "framework/CEmbedableString.h"
#include "framework/CTextBox.h"
#include "framework/CTxtFont.h"
#include "platform/null/null_display.h"
#include "tools/resbuild/Font.h"
#include "tools/resbuild/Picture.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int16_t kFontId = 70;
constexpr int16_t kColumn = 300;

// Both items carry the number 2070 (2000 + 70) and differ by type: the sheet of glyph pictures,
// and the character order under "IST". They must come from the same built font, since the order
// belongs to that sheet.
std::vector<bench::ExtraSprite> FontItems()
{
    const resbuild::BitmapFont font = resbuild::BuildBitmapFont(KV_FONT_RECIPE);
    std::vector<uint8_t> order{1, 0};
    order.insert(order.end(), font.order.begin(), font.order.end());
    order.push_back(0);
    return {{2000 + kFontId, resbuild::EncodeSprite(font.sheet, false)},
            {2000 + kFontId, order, "IST"}};
}

// Five sentences of 76 characters make 380, so a sixth is added and the resize cuts it after 20,
// inside a word. The length is thus exactly 400.
std::string FourHundred()
{
    std::string t;
    while (t.size() < 400)
        t += "Light travels in straight lines until it meets a mirror, a lens or a prism. ";
    t.resize(400);
    return t;
}

// Declaration order matters: the engine, given the font items, exists before the font is made by
// its number, and the box, whose spec points at the text and the font, is destroyed before either.
struct Box
{
    Box() : engine(display, FontItems())
    {
        font = std::make_unique<CTxtFont>(kFontId, 13, 1);
        const std::string t = FourHundred();
        text.Set(t.data(), int32_t(t.size()));
        CTextBoxSpec spec;
        spec.text = &text;
        spec.font = font.get();
        spec.width = kColumn;
        spec.margins = CPoint16(3, 0);
        box = std::make_unique<CTextBox>(spec);
    }
    platform::NullDisplay display{bench::kW, bench::kH};
    bench::Engine engine;
    std::unique_ptr<CTxtFont> font;
    CEmbedableString text;
    std::unique_ptr<CTextBox> box;
};

void BM_TextBoxLayoutAndDraw(benchmark::State& state)
{
    Box b;
    for (auto _ : state) {
        b.box->Refresh(1);
        // The redraw requests would pile up in a script nothing runs.
        ClearAnimScript(b.box->GetAnim());
        benchmark::ClobberMemory();
    }
    const CRect16& r = b.box->GetBounds();
    state.counters["lines"] = b.box->GetLineCount();
    // Right times bottom is the box's area only while its left and top are 0.
    state.counters["area"] = double(r.right) * r.bottom;
}
BENCHMARK(BM_TextBoxLayoutAndDraw);

void BM_MemcpyBoxArea(benchmark::State& state)
{
    // A whole box is laid out just to learn its size, before timing starts, so the copy follows
    // changes to the text, font or column.
    Box b;
    const CRect16& r = b.box->GetBounds();
    const size_t bytes = size_t(r.right) * size_t(r.bottom);
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.counters["area"] = double(bytes);
}
BENCHMARK(BM_MemcpyBoxArea);

} // namespace

BENCHMARK_MAIN();
