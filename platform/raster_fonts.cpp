/*
 * Keeps loaded font files with a use count, picks the face that best fits a request and draws its
 * bit-packed glyphs into a monochrome bitmap. Faces enter through the loader given at construction
 * and are shared, unchanged, by the table and the fonts made from them. CreateFont scores the
 * candidate faces by penalty, lowest winning, and wraps the winner with whatever bold or slant it
 * lacks; that wrapper then measures and draws text.
 */
#include "platform/raster_fonts.h"

#include "platform/files.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

const RasterGlyph* RasterFace::Glyph(uint8_t code) const
{
    if (glyphs.empty())
        return nullptr;
    // Codes outside the range take the default character before the index is formed: with a range
    // of 32 to 126 and default 63, code 200 gives index 31.
    if (code < firstChar || code > lastChar)
        code = defaultChar;
    const size_t index = static_cast<size_t>(code - firstChar);
    // A glyph list shorter than the declared range falls back to its first glyph.
    return index < glyphs.size() ? &glyphs[index] : &glyphs[0];
}

namespace {

// A face as a request sees it: the face itself, with bold or a slant added
// when the request asks for a style the face lacks.
class RasterFont final : public Font
{
public:
    RasterFont(std::shared_ptr<const RasterFace> face, bool embolden, bool slant)
        : m_face(std::move(face)), m_embolden(embolden), m_slant(slant)
    {
    }

    std::string FaceName() const override { return m_face ? m_face->name : std::string(); }

    FontMetrics Metrics() const override
    {
        if (!m_face)
            return {};
        FontMetrics m = m_face->metrics;
        if (m_embolden) {
            m.weight = 700;
            // Added bold smears each glyph one pixel to the right, so the average width grows by
            // the same pixel.
            m.averageWidth += 1;
        }
        if (m_slant)
            m.italic = true;
        return m;
    }

    int CharWidth(uint8_t code) const override
    {
        const RasterGlyph* g = m_face ? m_face->Glyph(code) : nullptr;
        // Must stay equal to the advance at the end of Draw's loop, or measured text and drawn
        // text drift apart.
        return g ? g->width + (m_embolden ? 1 : 0) : 0;
    }

    void Draw(MonoBitmap& target, int x, int y, std::string_view text) const override
    {
        if (!m_face || !target.bits)
            return;
        const int height = m_face->metrics.height;
        for (char c : text) {
            const RasterGlyph* g = m_face->Glyph(static_cast<uint8_t>(c));
            if (!g)
                return;
            // Rows are padded to whole bytes: a glyph 9 pixels wide takes 2 bytes a row.
            const int pitch = (g->width + 7) / 8;
            for (int row = 0; row < height; ++row) {
                const int ty = y + row;
                if (ty < 0 || ty >= target.height)
                    continue;
                // The slant leans the top of the cell right, as a simulated
                // italic does, without changing the advance.
                const int shift = m_slant ? (height - 1 - row) / 4 : 0;
                // In a 16-row cell the top row moves 15 / 4 = 3 pixels right and the bottom four
                // rows stay put.
                uint8_t* out = target.bits + ty * target.stride;
                const uint8_t* in = g->rows.data() + static_cast<size_t>(row) * pitch;
                for (int col = 0; col < g->width; ++col) {
                    if (!(in[col / 8] & (0x80 >> (col % 8))))
                        continue;
                    // Bold sets each ink pixel twice, in its own column and the next. Bits are
                    // only ever switched on, so overlapping glyphs merge.
                    for (int extra = 0; extra <= (m_embolden ? 1 : 0); ++extra) {
                        const int tx = x + col + shift + extra;
                        // Clipping is done per pixel, so text may start left of the bitmap or run
                        // past its right edge.
                        if (tx >= 0 && tx < target.width)
                            out[tx / 8] |= static_cast<uint8_t>(0x80 >> (tx % 8));
                    }
                }
            }
            x += g->width + (m_embolden ? 1 : 0);
        }
    }

private:
    std::shared_ptr<const RasterFace> m_face;
    bool m_embolden;
    bool m_slant;
};

// The mapper's penalties: every pixel of height counts, a cell larger than
// the request counts far more (a raster face cannot shrink), styles that can
// be simulated count little.
constexpr long kHeightPenalty = 150;
constexpr long kHeightBiggerPenalty = 600;
constexpr long kWidthPenalty = 50;
constexpr long kItalicPenalty = 4;
constexpr long kWeightPenaltyPer10 = 3;

// For a wanted height of 20, a 16-pixel face costs 4 * 150 = 600 and a 24-pixel face 600 + 600 =
// 1200, so the smaller one wins. A wanted height of zero or less leaves size out of the score.
long SizePenalty(int have, int want)
{
    if (want <= 0)
        return 0;
    return have <= want ? (want - have) * kHeightPenalty
                        : (have - want) * kHeightPenalty + kHeightBiggerPenalty;
}

} // namespace

struct RasterFonts::File
{
    std::string path;
    int count = 0;
    std::vector<std::shared_ptr<const RasterFace>> faces;
};

RasterFonts::RasterFonts(RasterFaceLoader loader) : m_loader(std::move(loader))
{
}

RasterFonts::~RasterFonts() = default;

bool RasterFonts::AddFontFile(const std::string& path)
{
    const std::string native = NativePath(path);
    // Adding a file again only raises its count, and it then takes as many removals to drop it.
    for (auto& f : m_files) {
        if (f->path == native) {
            ++f->count;
            return true;
        }
    }
    std::vector<RasterFace> faces;
    // The table is touched only after the loader has delivered at least one face.
    if (!m_loader || !m_loader(native, faces) || faces.empty())
        return false;
    auto file = std::make_unique<File>();
    file->path = native;
    file->count = 1;
    // Shared ownership lets a font made earlier keep its face after the file is removed.
    for (RasterFace& face : faces)
        file->faces.push_back(std::make_shared<const RasterFace>(std::move(face)));
    m_files.push_back(std::move(file));
    return true;
}

bool RasterFonts::RemoveFontFile(const std::string& path)
{
    const std::string native = NativePath(path);
    for (auto it = m_files.begin(); it != m_files.end(); ++it) {
        if ((*it)->path != native)
            continue;
        // The erase invalidates the iterator, so the loop must be left right after it.
        if (--(*it)->count == 0)
            m_files.erase(it);
        return true;
    }
    return false;
}

std::unique_ptr<Font> RasterFonts::CreateFont(const FontRequest& request)
{
    std::vector<std::shared_ptr<const RasterFace>> all;
    for (auto& f : m_files)
        all.insert(all.end(), f->faces.begin(), f->faces.end());
    // A font without a face is still returned rather than null: it measures zero and draws
    // nothing.
    if (all.empty())
        return std::make_unique<RasterFont>(nullptr, false, false);

    std::vector<std::shared_ptr<const RasterFace>> named;
    if (!request.face.empty())
        for (auto& face : all)
            if (EqualsNoCase(face->name, request.face))
                named.push_back(face);
    // The default face stands for an empty or unknown name.
    if (named.empty()) {
        if (request.height <= 0)
            return std::make_unique<RasterFont>(all.front(), false, false);
        named = all;
    }

    const bool wantBold = request.weight >= 600;
    std::shared_ptr<const RasterFace> best;
    long bestScore = 0;
    for (auto& face : named) {
        const FontMetrics& m = face->metrics;
        long score = SizePenalty(m.height, request.height);
        score += (m.italic != request.italic) ? kItalicPenalty : 0;
        // The division comes first, in whole tens: 400 against 700 costs 300 / 10 * 3 = 90, less
        // than one pixel of height.
        score += std::abs(m.weight - request.weight) / 10 * kWeightPenaltyPer10;
        if (request.width > 0)
            score += std::abs(m.averageWidth - request.width) * kWidthPenalty;
        // The strict comparison gives ties to the face loaded first.
        if (!best || score < bestScore) {
            best = face;
            bestScore = score;
        }
    }
    const bool embolden = wantBold && best->metrics.weight < 600;
    const bool slant = request.italic && !best->metrics.italic;
    return std::make_unique<RasterFont>(best, embolden, slant);
}

} // namespace platform
