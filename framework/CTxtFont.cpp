/*
 * Cuts the glyphs of a bitmap font out of a sheet picture, then measures and draws texts that mix
 * characters with gap, picture and custom blocks. The constructor does the cutting and leaves
 * widths, ascents, heights and sheet offsets in tables indexed by character byte, which measuring
 * and drawing read later. Texts are stepped through by Walk, which relies on ElementSize for the
 * length of a block. Drawing needs SetTarget first and a pen position, whose y is the baseline;
 * text drawing moves the pen right as it goes. Measured widths and pen steps must agree, or layout
 * and picture drift apart.
 */
#include "framework/CTxtFont.h"

#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/CEmbedableString.h"
#include "framework/SpritePixels.h"

#include <algorithm>
#include <cstring>

namespace {

// Justified text stretches this byte alone; gap blocks keep their width.
constexpr uint8_t kSpace = 32;

// One element of a text: a character, or a block from its code byte on.
struct Element
{
    bool block;
    uint8_t code;
    const uint8_t* data;
    // Bytes in the whole element: 1 for a character; for a block the code and length bytes count
    // too.
    int32_t size;
};

// Calls f for each of the first `count` elements. With a known byte length
// nothing past it is read; a block's length byte is taken as at least 1.
template <class F> void Walk(const char* bytes, int32_t count, int32_t length, F&& f)
{
    // A null text is treated as an empty one.
    if (!bytes)
        return;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes);
    int32_t at = 0;
    for (int32_t i = 0; i < count; ++i) {
        // A negative length means unknown, so the caller must then be sure that `count` elements
        // exist.
        if (length >= 0 && at >= length)
            return;
        const uint8_t b = p[at];
        const int32_t size = CTxtFont::ElementSize(bytes, at, length);
        f(Element{CEmbedableString::IsBlockCode(static_cast<char>(b)), b, p + at, size});
        // The size is at least 1 even for a block cut off by the end of the text, so the walk
        // keeps advancing.
        at += size;
    }
}

int16_t Read16(const uint8_t* p)
{
    // Low byte first, and signed: bytes 254, 255 give -2, so a gap can move the pen back and a
    // picture can be raised.
    return static_cast<int16_t>(p[0] | p[1] << 8);
}

// Gap blocks hold a width, picture blocks an offset and a picture id; a
// block too short for them is empty.
bool IsGap(const Element& e)
{
    // The length byte counts itself and the payload but not the code, so 3 means a two-byte width
    // and 4 bytes in total. The size is tested as well because a block may be cut short by the end
    // of the text.
    return e.code == CEmbedableString::kGapBlock && e.size >= 4 && e.data[1] >= 3;
}

bool IsPicture(const Element& e)
{
    // Length byte 5 is itself plus two 16-bit values; with the code byte that makes 6.
    return e.code == CEmbedableString::kPictureBlock && e.size >= 6 && e.data[1] >= 5;
}

} // namespace

CTxtFont::CTxtFont(int16_t pictureId, int16_t size, int16_t spacing)
    : m_nPictureId(pictureId), m_nSpacing(spacing), m_nSize(size)
{
    // The order string must be there before the sheet is cut, since the nth cell found is given to
    // the nth byte of it.
    GetIndexedString(m_Order, sizeof m_Order, pictureId, 1);
    m_nOrderLength = static_cast<int32_t>(std::strlen(m_Order));
    BuildFromPicture();
}

CTxtFont::~CTxtFont() = default;

// Here a custom block takes no room. Whatever width is reported for one should equal the distance
// DrawCustomBlock moves the pen, because DrawTextSpread adds only the spacing after it.
void CTxtFont::MeasureCustomBlock(const uint8_t*, int32_t, int16_t* height, int16_t* width,
                                  int16_t* offset)
{
    if (height)
        *height = 0;
    if (width)
        *width = 0;
    if (offset)
        *offset = 0;
}

// --- cutting the glyphs ---------------------------------------------------------

void CTxtFont::BuildFromPicture()
{
    SpritePixels sheet(m_nPictureId);
    if (!sheet.IsValid())
        return;
    const int w = sheet.Width();
    const int h = sheet.Height();
    m_nRowBytes = sheet.RowBytes();
    // Column 0 of the sheet holds control pixels: the ink colour at the top, the baseline mark
    // colour below it, and then a nonzero pixel beside each row of glyphs.
    m_nMarkerColor = sheet.At(0, 0);
    // Starting with the sheet's own ink colour makes DrawGlyph copy the glyph pixels unchanged.
    m_nTextColor = m_nMarkerColor;
    // 0 means the sheet has no baseline marks, and MeasureGlyph then looks for none.
    m_nBaseline = h > 1 ? sheet.At(0, 1) : 0;

    int markerRows[kMaxMarkerRows];
    int rows = 0;
    uint8_t separator = 0;
    for (int y = 2; y < h && rows < kMaxMarkerRows; ++y)
        if (const uint8_t v = sheet.At(0, y)) {
            markerRows[rows++] = y;
            // The last marker row found decides the separator colour for every row.
            separator = v;
        }
    m_nSeparator = separator;

    // Counts cells across the rows without restarting, so the order string runs on from one row to
    // the next.
    int32_t k = 0;
    for (int r = 0; r < rows; ++r) {
        const int row = markerRows[r];
        bool inCell = false;
        int start = 0;
        for (int x = 1; x < w; ++x) {
            // A cell is a run of non-separator pixels along the marker row. With separators at x 4
            // and 10, the cell starts at 5 and is 10 - 5 = 5 wide. A run that reaches the right
            // edge with no separator after it is not taken as a glyph.
            const bool isSeparator = sheet.At(x, row) == separator;
            if (!inCell) {
                if (!isSeparator) {
                    inCell = true;
                    start = x;
                }
                continue;
            }
            if (!isSeparator)
                continue;
            inCell = false;
            // Glyphs beyond the character order have no character: ignored.
            if (k < m_nOrderLength) {
                const uint8_t c = static_cast<uint8_t>(m_Order[k]);
                m_Present[c] = 1;
                m_Width[c] = static_cast<int16_t>(x - start);
                // Measured along the cell's last column, x - 1, so that one column sets the height
                // of the whole glyph. The ascent must be known before the offset below is worked
                // out.
                MeasureGlyph(c, sheet.Bits(), sheet.RowBytes(), static_cast<int16_t>(w),
                             static_cast<int16_t>(h), x - 1, row);
                const int top = std::max(0, row - m_Ascent[c]);
                // Byte position of the glyph's top left pixel in the sheet, one byte per pixel.
                m_Offset[c] = top * int32_t(sheet.RowBytes()) + start;
            }
            ++k;
        }
    }

    // Byte 255 cannot be a character and is left out of the metrics.
    int16_t below = 0;
    m_nMaxAscent = 0;
    for (int c = 0; c < 255; ++c) {
        m_nMaxAscent = std::max(m_nMaxAscent, m_Ascent[c]);
        if (m_Height[c] > m_Ascent[c])
            below = std::max<int16_t>(below, static_cast<int16_t>(m_Height[c] - m_Ascent[c]));
    }
    // The height less the ascent counts the baseline row too. With a largest ascent of 10 and a
    // glyph 14 high, 4 rows lie from the baseline down, and the line height is 10 + 4 + 1 = 15,
    // the last row being a blank one between lines.
    m_nLineHeight = static_cast<int16_t>(m_nMaxAscent + below + 1);
}

void CTxtFont::MeasureGlyph(uint8_t c, const uint8_t* bits, int16_t rowBytes, int16_t,
                            int16_t height, int x, int markerRow)
{
    auto at = [&](int y) { return bits[size_t(y) * rowBytes + x]; };
    // Upward from the marker row; a baseline mark splits the count. The
    // walks end at a separator pixel or at the sheet's edge.
    int count = 0;
    // Rows between the marker row and the baseline mark, the marker row included.
    int belowMark = 0;
    bool markMet = false;
    for (int y = markerRow; y >= 0 && at(y) != m_nSeparator; --y) {
        if (m_nBaseline != 0 && at(y) == m_nBaseline) {
            belowMark = count;
            count = 0;
            markMet = true;
        } else {
            ++count;
        }
    }
    if (markMet) {
        // With a mark the glyph is only the part above it, and the rows below it become lift.
        // Marker row 20, mark at 17 and separator at 8 give 3 rows below and 8 above: ascent 11,
        // height 8, so the glyph covers sheet rows 9 to 16 and floats above the baseline.
        m_Ascent[c] = static_cast<int16_t>(count + belowMark);
        m_Height[c] = static_cast<int16_t>(count);
        m_Descent[c] = 0;
        return;
    }
    int down = 0;
    for (int y = markerRow + 1; y < height && at(y) != m_nSeparator; ++y)
        ++down;
    // Without a mark the marker row is itself the baseline. Marker row 20, separators at 9 and 24
    // give a count of 11 and 3 rows down: ascent 10, descent 3, height 14.
    m_Ascent[c] = static_cast<int16_t>(count - 1);
    m_Descent[c] = static_cast<int16_t>(down);
    m_Height[c] = static_cast<int16_t>(count + down);
    m_nMaxDescent = std::max<int16_t>(m_nMaxDescent, static_cast<int16_t>(down));
}

// --- target and drawing ------------------------------------------------------------

void CTxtFont::SetTarget(int16_t pictureId)
{
    // Only the id and sizes are kept. The drawing methods open the picture themselves and clip
    // against the size they find then.
    m_nTarget = pictureId;
    GetSpriteSize(pictureId, &m_nTargetWidth, &m_nTargetHeight);
    m_nTargetRowBytes = GetSpriteRowBytes(pictureId);
}

int16_t CTxtFont::GetPictureWidth(int16_t pictureId) const
{
    int16_t w = 0, h = 0;
    GetSpriteSize(pictureId, &w, &h);
    return w;
}

int16_t CTxtFont::GetPictureHeight(int16_t pictureId) const
{
    int16_t w = 0, h = 0;
    GetSpriteSize(pictureId, &w, &h);
    return h;
}

// Copies a block of pixels, clipped to the target. Source value 0 is the background: skipped when
// transparent, written as 0 otherwise. An ink of 0 or more replaces the other values; a negative
// one keeps them.
void CTxtFont::Blit(SpritePixels& target, const uint8_t* source, int sourceRowBytes, int w, int h,
                    int x, int y, bool transparent, int ink)
{
    if (!target.IsValid())
        return;
    // First and end column and row of the source that land inside the target: at x = -3 a source
    // 10 wide starts from its column 3.
    const int gx0 = std::max(0, -x);
    const int gy0 = std::max(0, -y);
    const int gx1 = std::min(w, target.Width() - x);
    const int gy1 = std::min(h, target.Height() - y);
    if (gx1 <= gx0)
        return;
    const auto inkByte = static_cast<uint8_t>(ink);
    for (int gy = gy0; gy < gy1; ++gy) {
        const uint8_t* from = source + size_t(gy) * sourceRowBytes + gx0;
        uint8_t* to = target.Bits() + size_t(y + gy) * target.RowBytes() + x + gx0;
        const int n = gx1 - gx0;
        // One plain loop per case, so that each stays free of branches.
        if (transparent && ink >= 0)
            for (int i = 0; i < n; ++i)
                to[i] = from[i] ? inkByte : to[i];
        else if (transparent)
            for (int i = 0; i < n; ++i)
                to[i] = from[i] ? from[i] : to[i];
        else if (ink >= 0)
            for (int i = 0; i < n; ++i)
                to[i] = from[i] ? inkByte : uint8_t{0};
        else if (n > 0)
            std::memcpy(to, from, size_t(n));
    }
}

// Draws at the pen without moving it; only the text methods advance.
void CTxtFont::DrawChar(uint8_t c)
{
    if (m_nTarget == kNoTarget || !m_Present[c])
        return;
    SpritePixels sheet(m_nPictureId);
    SpritePixels target(m_nTarget);
    DrawGlyph(c, sheet, target);
}

void CTxtFont::DrawGlyph(uint8_t c, SpritePixels& sheet, SpritePixels& target)
{
    if (!m_Present[c])
        return;
    // One past the last byte the glyph reads. The offset dates from construction while the sheet
    // is opened anew for drawing, so it is checked against the sheet's present size.
    const int32_t last = m_Offset[c] + int32_t(m_Height[c] - 1) * sheet.RowBytes() + m_Width[c];
    if (!sheet.IsValid() || m_Height[c] < 1 || last > sheet.ByteCount())
        return;
    const uint8_t* glyph = sheet.Bits() + m_Offset[c];
    // A text colour equal to the sheet's ink colour means the sheet's own colours, passed on as
    // -1.
    const int ink = m_nTextColor == m_nMarkerColor ? -1 : m_nTextColor;
    const int glyphTop = m_nPenY - m_Ascent[c];
    if (m_nBackColor == 0) {
        Blit(target, glyph, sheet.RowBytes(), m_Width[c], m_Height[c], m_nPenX, glyphTop, true,
             ink);
        return;
    }
    // The whole cell: background around the glyph, ink on it.
    if (!target.IsValid())
        return;
    // The band depends on the font and not on the glyph, so neighbouring cells line up: with an
    // ascent of 10 and a line height of 15 it covers 14 rows from 10 above the pen.
    const int top = m_nPenY - m_nMaxAscent;
    const int cellHeight = m_nLineHeight - 1;
    // The spacing is filled as well, or stripes of the old picture would show between the letters.
    const int cellWidth = m_Width[c] + m_nSpacing;
    for (int ry = 0; ry < cellHeight; ++ry) {
        const int ty = top + ry;
        if (ty < 0 || ty >= target.Height())
            continue;
        const int gy = ty - glyphTop;
        for (int cx = 0; cx < cellWidth; ++cx) {
            const int tx = m_nPenX + cx;
            if (tx < 0 || tx >= target.Width())
                continue;
            uint8_t v = m_nBackColor;
            if (cx < m_Width[c] && gy >= 0 && gy < m_Height[c]) {
                const uint8_t g = glyph[size_t(gy) * sheet.RowBytes() + cx];
                if (g != 0)
                    v = ink >= 0 ? static_cast<uint8_t>(ink) : g;
            }
            target.At(tx, ty) = v;
        }
    }
}

void CTxtFont::DrawText(const char* bytes, int32_t count, int32_t length)
{
    DrawTextSpread(bytes, count, length, 0, 0, 0);
}

// With `spaces` above 0, each space takes `per` pixels instead of its own width, and the one
// numbered `spaces` takes `last`. With 0 the text is drawn at its natural widths.
void CTxtFont::DrawTextSpread(const char* bytes, int32_t count, int32_t length, int16_t per,
                              int16_t last, int32_t spaces)
{
    if (m_nTarget == kNoTarget)
        return;
    // Both pictures are taken once for the whole text.
    SpritePixels sheet(m_nPictureId);
    SpritePixels target(m_nTarget);
    int32_t spacesSeen = 0;
    Walk(bytes, count, length, [&](const Element& e) {
        if (!e.block) {
            DrawGlyph(e.code, sheet, target);
            int advance = m_Width[e.code];
            if (spaces > 0 && e.code == kSpace)
                advance = ++spacesSeen == spaces ? last : per;
            // The spacing follows the last element too, so the pen ends one spacing beyond the
            // width MeasureText gives.
            m_nPenX = static_cast<int16_t>(m_nPenX + advance + m_nSpacing);
            return;
        }
        // A gap block too short to hold a width falls through the branches below and moves the pen
        // by the spacing alone.
        if (IsGap(e))
            m_nPenX = static_cast<int16_t>(m_nPenX + Read16(e.data + 2));
        else if (e.code == CEmbedableString::kPictureBlock)
            DrawPictureBlock(e.data, e.size);
        else if (e.code != CEmbedableString::kGapBlock)
            DrawCustomBlock(e.data, e.size);
        m_nPenX = static_cast<int16_t>(m_nPenX + m_nSpacing);
    });
}

void CTxtFont::DrawString(const CString2& text)
{
    DrawText(text.GetBuffer(), CEmbedableString::GetCharCount(text), text.GetLength());
}

void CTxtFont::DrawJustified(const char* bytes, int32_t count, int16_t width, int32_t length)
{
    int32_t spaces = 0;
    Walk(bytes, count, length, [&](const Element& e) {
        if (!e.block && e.code == kSpace)
            ++spaces;
    });
    // Nothing can be stretched, and the division below needs at least one space.
    if (spaces == 0) {
        DrawText(bytes, count, length);
        return;
    }
    // Room left for the spaces once their natural widths are taken out. At width 100, a text 81
    // wide with 3 spaces of 4 leaves 100 - (81 - 12) = 31: 10 for each space, and 31 - 30 + 10 =
    // 11 for the last, which takes the remainder so that the line ends exactly at the width.
    const int32_t base = width - (TextWidth(bytes, count, length) - spaces * m_Width[kSpace]);
    const int32_t per = base / spaces;
    const int32_t last = base - per * spaces + per;
    DrawTextSpread(bytes, count, length, static_cast<int16_t>(per), static_cast<int16_t>(last),
                   spaces);
}

void CTxtFont::DrawPictureBlock(const uint8_t* block, int32_t length)
{
    const Element e{true, block ? block[0] : uint8_t{0}, block, length};
    if (!block || !IsPicture(e))
        return;
    const int16_t offset = Read16(block + 2);
    const int16_t picture = Read16(block + 4);
    BlitPicture(m_nPenX, m_nPenY, picture, offset, false);
    // Moves by the picture's width only; DrawTextSpread adds the spacing.
    m_nPenX = static_cast<int16_t>(m_nPenX + GetPictureWidth(picture));
}

void CTxtFont::BlitPicture(int16_t x, int16_t y, int16_t pictureId, int16_t offset, bool opaque)
{
    if (m_nTarget == kNoTarget)
        return;
    SpritePixels picture(pictureId);
    if (!picture.IsValid())
        return;
    // The picture's bottom row lands at y + offset. With y 50, offset 2 and height 12 the top is
    // 41 and the bottom row 52, so a positive offset hangs below the baseline.
    SpritePixels target(m_nTarget);
    Blit(target, picture.Bits(), picture.RowBytes(), picture.Width(), picture.Height(), x,
         y + offset - picture.Height() + 1, !opaque, -1);
}

// --- measuring -----------------------------------------------------------------------

void CTxtFont::MeasureBlock(const uint8_t* block, int32_t length, int16_t* height, int16_t* width,
                            int16_t* offset)
{
    // A null, cut-off or too short block keeps these zeros. Malformed gap and picture blocks are
    // held back from MeasureCustomBlock, as their codes are not custom ones.
    int16_t h = 0, w = 0, o = 0;
    const Element e{true, block ? block[0] : uint8_t{0}, block, length};
    if (block && IsGap(e)) {
        w = Read16(block + 2);
    } else if (block && IsPicture(e)) {
        o = Read16(block + 2);
        GetSpriteSize(Read16(block + 4), &w, &h);
    } else if (block && e.code != CEmbedableString::kGapBlock &&
               e.code != CEmbedableString::kPictureBlock) {
        MeasureCustomBlock(block, length, &h, &w, &o);
    }
    if (height)
        *height = h;
    if (width)
        *width = w;
    if (offset)
        *offset = o;
}

// The height is that of the tallest single element, not the span from the highest top to the
// lowest bottom. Spacing counts between elements only: widths 5 and 6 with spacing 1 give 6 + 7 -
// 1 = 12.
void CTxtFont::MeasureText(const char* bytes, int32_t count, int16_t* height, int16_t* width,
                           int32_t length)
{
    int32_t h = 0, w = 0, elements = 0;
    Walk(bytes, count, length, [&](const Element& e) {
        ++elements;
        if (!e.block) {
            h = std::max<int32_t>(h, m_Height[e.code]);
            w += m_Width[e.code] + m_nSpacing;
            return;
        }
        int16_t bh = 0, bw = 0, bo = 0;
        MeasureBlock(e.data, e.size, &bh, &bw, &bo);
        h = std::max<int32_t>(h, bh);
        w += bw + m_nSpacing;
    });
    // An empty text is 0 wide, not minus one spacing.
    if (elements > 0)
        w -= m_nSpacing;
    if (height)
        *height = static_cast<int16_t>(h);
    if (width)
        *width = static_cast<int16_t>(w);
}

int16_t CTxtFont::TextWidth(const char* bytes, int32_t count, int32_t length)
{
    int16_t h = 0, w = 0;
    MeasureText(bytes, count, &h, &w, length);
    return w;
}

void CTxtFont::TextRect(const char* bytes, int32_t count, CRect16* out, int32_t length)
{
    int16_t h = 0, w = 0;
    MeasureText(bytes, count, &h, &w, length);
    if (out)
        *out = CRect16(0, 0, w, h);
}

// Bytes taken by the element at `at`, which must lie inside the text. A block is its code byte
// plus what its length byte counts: 5 gives 6 bytes, and 0 is read as 1 and gives 2. With a known
// length the result stops at the end of the text, so 6 bytes claimed at offset 10 of 13 become 3.
int32_t CTxtFont::ElementSize(const char* bytes, int32_t at, int32_t length)
{
    const auto* p = reinterpret_cast<const uint8_t*>(bytes);
    if (!CEmbedableString::IsBlockCode(static_cast<char>(p[at])))
        return 1;
    // The length byte itself may lie past the end when the code is the last byte.
    const int32_t lengthByte = length < 0 || at + 1 < length ? p[at + 1] : 1;
    int32_t size = 1 + std::max<int32_t>(lengthByte, 1);
    if (length >= 0)
        size = std::min(size, length - at);
    return size;
}

// Leaves the spacing out, unlike the pen step in DrawTextSpread, so a caller adding up widths must
// add it between elements.
int16_t CTxtFont::ElementWidth(const char* bytes, int32_t at, int32_t length)
{
    const auto* p = reinterpret_cast<const uint8_t*>(bytes);
    if (!CEmbedableString::IsBlockCode(static_cast<char>(p[at])))
        return m_Width[p[at]];
    int16_t h = 0, w = 0, o = 0;
    MeasureBlock(p + at, ElementSize(bytes, at, length), &h, &w, &o);
    return w;
}

int16_t CTxtFont::GetMaxDescent(const CString2& text)
{
    return GetMaxDescent(text.GetBuffer(), CEmbedableString::GetCharCount(text), text.GetLength());
}

int16_t CTxtFont::GetMaxDescent(const char* bytes, int32_t count, int32_t length)
{
    int16_t result = 0;
    Walk(bytes, count, length, [&](const Element& e) {
        if (!e.block) {
            result = std::max(result, m_Descent[e.code]);
            return;
        }
        int16_t bh = 0, bw = 0, bo = 0;
        MeasureBlock(e.data, e.size, &bh, &bw, &bo);
        // A picture's offset is how far its bottom row hangs below the baseline, so it compares
        // directly with a glyph's descent. Starting from 0 keeps raised pictures from making the
        // result negative.
        result = std::max(result, bo);
    });
    return result;
}
