/*
 * Lays out a string, draws it into a one-bit mask and turns the mask into a palette picture kept
 * in a CSprite. SetText does all of this, and the setters that affect the look end in it, so each
 * such change redraws the whole picture. LayoutLines stores the lines and their positions relative
 * to the picture; FindLineAt and FindWordAt read them back and must number words the same way.
 * Draw only blits the finished picture.
 */
#include "engine/media/CText.h"

#include "engine/media/COffScreen.h"
#include "engine/media/ScreenHost.h"
#include "engine/media/SurfaceErrors.h"
#include "engine/media/SurfaceHost.h"
#include "platform/fonts.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

struct FontEntry
{
    int id;
    int height;
    int width;
    int weight;
    bool italic;
    const char* face;
};

// LayoutLines takes the highlight font as id + 1, so the ids matter: 15 is followed by its heavier
// form 16, and 21 by 22. An id without a row, such as 11, falls through to the default request in
// GetFont.
constexpr FontEntry kFontTable[] = {
    {0, 15, 4, 400, false, "FONTSYS"},    {10, 12, 7, 400, false, "WOBBLET"},
    {13, 13, 5, 400, false, "FONT0013"},  {15, 15, 6, 400, false, "FONT0015"},
    {16, 15, 6, 700, false, "FONT0016"},  {17, 15, 7, 400, true, "FONT0017"},
    {21, 21, 9, 400, false, "FONT0021"},  {22, 21, 9, 700, false, "FONT0022"},
    {27, 24, 10, 400, false, "FONT0027"}, {28, 24, 10, 700, false, "FONT0028"},
    {35, 35, 16, 400, false, "FONT0035"}, {36, 36, 16, 400, false, "FONT0036"},
};
constexpr int32_t kLastFontId = 36;

// Stands in while no font service is installed: measures and draws nothing.
class NoFont final : public platform::Font
{
public:
    std::string FaceName() const override { return {}; }
    platform::FontMetrics Metrics() const override { return {}; }
    int CharWidth(uint8_t) const override { return 0; }
    void Draw(platform::MonoBitmap&, int, int, std::string_view) const override {}
};

bool IsBreak(char c)
{
    return c == ' ' || c == '\r' || c == '\n';
}

// The words of a laid-out line: its pieces between single spaces.
std::vector<std::string_view> LineWords(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t start = 0;
    for (;;) {
        // Two spaces in a row give an empty word, so "a  b" has three pieces, and an empty line
        // has one. WordsBefore counts the same way, which keeps the word numbers in step.
        const size_t space = line.find(' ', start);
        words.push_back(
            line.substr(start, space == std::string_view::npos ? line.npos : space - start));
        if (space == std::string_view::npos)
            return words;
        start = space + 1;
    }
}

// How many words the lines before `index` hold, counted as the hit test and
// the highlight count them: spaces + 1 a line.
int WordsBefore(const std::vector<CTextLine>& lines, size_t index)
{
    int n = 0;
    for (size_t i = 0; i < index && i < lines.size(); ++i)
        n += static_cast<int>(std::count(lines[i].lineText.begin(), lines[i].lineText.end(), ' ')) +
             1;
    return n;
}

DibRect Intersect(const DibRect& a, const DibRect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

void Trace(const char* text)
{
    GetSurfaceHost().Trace(text);
}

} // namespace

CTextDefaults& TextDefaults()
{
    static CTextDefaults defaults;
    return defaults;
}

CText::CText()
{
    const CTextDefaults& d = TextDefaults();
    m_fontId = d.fontId;
    m_foreColor = d.foreColor;
    m_backColor = d.backColor;
    m_mode = d.mode;
}

CText::CText(const char* text, int width, int height, int x, int y, uint16_t align) : CText()
{
    m_x = x;
    m_y = y;
    m_align = align;
    SetText(text, {width, height}, 0, 0);
}

CText::~CText()
{
    m_picture.Free();
}

std::unique_ptr<platform::Font> CText::GetFont(int32_t id)
{
    platform::Fonts* fonts = platform::GetFonts();
    if (!fonts)
        return std::make_unique<NoFont>();
    if (id < 0 || id > kLastFontId)
        Trace("Invalid font ID passed to CText::GetFont()");
    for (const FontEntry& e : kFontTable) {
        if (e.id != id)
            continue;
        platform::FontRequest request;
        request.face = e.face;
        request.height = e.height;
        request.width = e.width;
        request.weight = e.weight;
        request.italic = e.italic;
        return fonts->CreateFont(request);
    }
    return fonts->CreateFont({});
}

std::string CText::FitLine(const platform::Font& font, std::string_view text, int width)
{
    std::string_view line = text.substr(0, text.find_first_of("\r\n"));
    line = line.substr(0, line.find_last_not_of(' ') + 1);
    // The line is cut back a word at a time until it fits: the longest
    // prefix that ends a word and fits, or the first word when none does.
    // One pass over the widths finds the same cut.
    const size_t firstWord = line.find_first_not_of(' ');
    size_t cut = std::string_view::npos;
    size_t firstCut = std::string_view::npos;
    int w = 0;
    // w is the width of the characters before i. With characters 6 wide and a limit of 40, "one
    // two three" has word ends at 3 (width 18) and 7 (width 42), so the loop stops at 7 and the
    // cut stays at 3: the line is "one".
    for (size_t i = 0; i <= line.size(); ++i) {
        const bool wordEnd =
            i == line.size() || (line[i] == ' ' && i > firstWord && i > 0 && line[i - 1] != ' ');
        if (wordEnd && firstWord != std::string_view::npos) {
            if (firstCut == std::string_view::npos)
                firstCut = i;
            if (w <= width)
                cut = i;
            else
                break;
        }
        if (i < line.size())
            w += font.CharWidth(static_cast<uint8_t>(line[i]));
    }
    // When not even the first word fits, it is returned whole and wider than the limit, so that
    // BreakIntoLines still moves on.
    if (cut == std::string_view::npos)
        cut = firstCut == std::string_view::npos ? line.size() : firstCut;
    return std::string(line.substr(0, cut));
}

std::vector<CTextLine> CText::BreakIntoLines(const platform::Font& font, std::string_view text,
                                             int width)
{
    std::vector<CTextLine> lines;
    const int height = font.Metrics().height;
    size_t p = 0;
    auto add = [&] {
        CTextLine line;
        line.lineText = FitLine(font, text.substr(p), width);
        line.lineExtent = {font.TextWidth(line.lineText), height};
        lines.push_back(std::move(line));
    };
    // The first line is added before the loop, so even an empty text yields one line and
    // lines.back() is valid.
    add();
    while (lines.back().lineText != text.substr(p)) {
        p += lines.back().lineText.size();
        while (p < text.size() && text[p] == ' ')
            ++p;
        if (p >= text.size())
            break;
        // Only one break character is taken per line, so "a\n\nb" gives "a", an empty line and
        // "b".
        if (text[p] == '\r' || text[p] == '\n')
            ++p;
        add();
    }
    return lines;
}

// Breaks the text, then works out each line's place and the overall bounds. Drawing happens only
// with a target, so null just measures. A first and last of 0 mean no highlight; otherwise they
// are the inclusive range of word numbers to draw in the highlight font.
void CText::LayoutLines(platform::MonoBitmap* target, const std::string& text, const DibRect& r,
                        uint16_t first, uint16_t last)
{
    const std::unique_ptr<platform::Font> font = GetFont(m_fontId);
    const platform::FontMetrics tm = font->Metrics();
    const int pitch = tm.height + tm.externalLeading;
    // The marker is put in front of a copy, so it takes part in line breaking while m_text stays
    // without it.
    const std::string working = m_hasMarker ? std::string{kTextMarkerChar, ' '} + text : text;

    m_lines = BreakIntoLines(*font, working, r.Width());
    const int lineCount = static_cast<int>(m_lines.size());
    const int mw = font->CharWidth(static_cast<uint8_t>(kTextMarkerChar));
    const int mh = tm.height;
    const int total = lineCount * pitch;
    const std::unique_ptr<platform::Font> highlight = GetFont(m_fontId + 1);

    for (int i = 0; i < lineCount; ++i) {
        CTextLine& line = m_lines[i];
        const int w = line.lineExtent.x, h = line.lineExtent.y;
        // Both axes start out centred and the flags below then replace x or y, so left wins over
        // right, and top over bottom, when both are set. With a height of 100 and 3 lines at pitch
        // 15, the block starts at (100 - 45) / 2 = 27.
        int x = r.left + (r.Width() - w) / 2;
        if (m_hasMarker && i == 0 && m_align == 0)
            x -= mw / 2;
        int y = r.top + (r.Height() - total) / 2 + i * pitch;
        if (m_align & kTextAlignRight)
            x = r.left + r.Width() - w;
        // Leading counts only between lines, so the last one ends exactly at r.bottom: with height
        // 12, leading 3 and r.bottom 100, two lines go to 73 and 88.
        if (m_align & kTextAlignBottom)
            y = r.bottom - (lineCount - i) * tm.height - (lineCount - i - 1) * tm.externalLeading;
        // Later lines are indented by the marker's width, to start level with the first line's
        // text, which is drawn at x + mw.
        if (m_align & kTextAlignLeft)
            x = (m_hasMarker && i > 0) ? r.left + mw : r.left;
        if (m_align & kTextAlignTop)
            y = r.top + i * pitch;
        line.linePos = {x, y};
        if (i == 0 && m_hasMarker)
            m_markerRect = {x, y, x + mw, y + mh};
        const DibRect extent{x, y, x + w, y + h};
        if (i == 0) {
            m_textBounds = extent;
        } else {
            m_textBounds.left = std::min(m_textBounds.left, extent.left);
            m_textBounds.top = std::min(m_textBounds.top, extent.top);
            m_textBounds.right = std::max(m_textBounds.right, extent.right);
            m_textBounds.bottom = std::max(m_textBounds.bottom, extent.bottom);
        }
        if (!target)
            continue;

        const std::string_view s = line.lineText;
        if (first == 0 && last == 0) {
            if (i == 0 && !s.empty() && s[0] == kTextMarkerChar) {
                font->Draw(*target, x, y + kTextMarkerDrop, s.substr(0, 1));
                // Skips the marker and its space. A line holding only the marker has length 1, and
                // substr throws for a start past the end, hence the min.
                font->Draw(*target, x + mw, y, s.substr(std::min<size_t>(2, s.size())));
            } else {
                font->Draw(*target, x, y, s);
            }
            continue;
        }
        // Without a marker words count from 1, so a later line's first word
        // is one more than the words before it.
        int number = WordsBefore(m_lines, i) + (m_hasMarker ? 0 : 1);
        int cx = x;
        for (std::string_view word : LineWords(s)) {
            // With a marker, the marker is word 0 and the first real word is 1. No space is added
            // to cx after it, as in the plain drawing above; FindWordAt steps the same way.
            if (!word.empty() && word[0] == kTextMarkerChar && number < 2) {
                font->Draw(*target, x, y + kTextMarkerDrop, word);
                cx += font->TextWidth(word);
                ++number;
                continue;
            }
            const bool lit = number >= first && number <= last;
            const platform::Font& f = lit ? *highlight : *font;
            f.Draw(*target, cx, y, word);
            cx += f.TextWidth(word) + f.CharWidth(' ');
            ++number;
        }
    }
}

// Frees the old picture first, so after a return of 0 there is none and Draw does nothing. An
// empty text succeeds with a blank picture. first and last go straight to LayoutLines.
int CText::SetText(const char* text, DibPoint size, uint16_t first, uint16_t last)
{
    m_picture.Free();
    m_width = size.x;
    m_height = size.y;
    try {
        if (m_width <= 0 || m_height <= 0 || !m_picture.Create(m_width, m_height))
            return 0;
    } catch (const CMemoryException&) {
        Trace("Could not create bitmap in CText::SetText()");
        return 0;
    }
    m_picture.SetTransparent(m_mode == kTextTransparent);
    m_markerRect = {};
    m_text = text ? text : "";
    if (m_text.empty())
        return 1;

    const std::ptrdiff_t stride = (m_width + 7) / 8;
    std::vector<uint8_t> mono;
    try {
        mono.assign(static_cast<size_t>(stride) * m_height, 0);
    } catch (const std::bad_alloc&) {
        Trace("Error allocating memory for bitmap bits in CText::SetText()");
        m_picture.Free();
        return 0;
    }
    platform::MonoBitmap target{mono.data(), m_width, m_height, stride};
    LayoutLines(&target, m_text, {0, 0, m_width, m_height}, first, last);

    CScreenHost& host = GetScreenHost();
    const uint8_t ink =
        static_cast<uint8_t>(host.FindNearestColor(m_foreColor, kTextFirstColor, kTextLastColor));
    // In kTextTransparent mode the paper is index 0, the one that may be see-through, and the
    // picture was marked transparent above.
    const uint8_t paper = m_mode == kTextOpaque ? static_cast<uint8_t>(host.FindNearestColor(
                                                      m_backColor, kTextFirstColor, kTextLastColor))
                                                : 0;
    const uint8_t marker =
        static_cast<uint8_t>(host.FindNearestColor(0x0000FF, kTextFirstColor, kTextLastColor));
    uint8_t* bits = m_picture.GetBits();
    const int rowBytes = m_picture.GetRowBytes();
    for (int y = 0; y < m_height; ++y) {
        const uint8_t* in = mono.data() + y * stride;
        uint8_t* out = bits + static_cast<size_t>(y) * rowBytes;
        for (int x = 0; x < m_width; ++x) {
            // The leftmost pixel is the highest bit of its byte: x = 10 is byte 1, mask 0x80 >> 2
            // = 0x20.
            if (!(in[x / 8] & (0x80 >> (x % 8)))) {
                out[x] = paper;
                continue;
            }
            const bool inMarker = m_hasMarker && m_markerRect.left < x && x < m_markerRect.right &&
                                  m_markerRect.top < y && y < m_markerRect.bottom;
            out[x] = inMarker ? marker : ink;
        }
    }
    return 1;
}

int CText::SetString(const char* text)
{
    return SetText(text, {m_width, m_height}, 0, 0);
}

int CText::SetColors(int16_t foreCode, int16_t backCode)
{
    CScreenHost& host = GetScreenHost();
    m_foreColor = host.ColorCodeRGB(foreCode);
    m_backColor = host.ColorCodeRGB(backCode);
    return SetString(m_text.c_str());
}

int CText::SetBackgroundMode(uint16_t mode)
{
    m_mode = mode;
    return SetString(m_text.c_str());
}

int CText::SetRect(const DibRect& rect)
{
    m_x = rect.left;
    m_y = rect.top;
    return SetText(std::string(m_text).c_str(), {rect.Width(), rect.Height()}, 0, 0);
}

// Line positions are relative to the picture, so moving it needs no new layout or drawing.
int CText::SetPosition(DibPoint p)
{
    m_x = p.x;
    m_y = p.y;
    return 1;
}

int CText::Render(uint16_t first, uint16_t last)
{
    return SetText(std::string(m_text).c_str(), {m_width, m_height}, first, last);
}

void CText::GetBounds(DibRect& out) const
{
    out = {m_x, m_y, m_x + m_width, m_y + m_height};
}

// Counts in m_text, where the added marker is absent and a run of spaces or breaks separates only
// once: "a  b" has 2 words.
int16_t CText::CountWords() const
{
    int16_t n = 0;
    bool inWord = false;
    for (char c : m_text) {
        if (IsBreak(c)) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++n;
        }
    }
    return n;
}

// n counts from 1. A word too long for the buffer is cut to size - 1 characters, and an n that
// matches no word leaves an empty string.
void CText::GetWord(int16_t n, char* out, size_t size) const
{
    if (!out || size == 0)
        return;
    out[0] = 0;
    int16_t index = 0;
    for (size_t i = 0; i < m_text.size();) {
        if (IsBreak(m_text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < m_text.size() && !IsBreak(m_text[end]))
            ++end;
        if (++index == n) {
            const size_t len = std::min(end - i, size - 1);
            std::memcpy(out, m_text.data() + i, len);
            out[len] = 0;
            return;
        }
        i = end;
    }
}

// p is in the same coordinates as m_x and m_y. Each line is widened by half a space at both ends,
// and its lower edge is included, so on the border of two touching lines the upper one is
// returned.
const CTextLine* CText::FindLineAt(DibPoint p) const
{
    if (p.x < m_x || p.y < m_y || p.x >= m_x + m_width || p.y >= m_y + m_height)
        return nullptr;
    const std::unique_ptr<platform::Font> font = GetFont(m_fontId);
    const int s = font->CharWidth(' ') / 2;
    const int th = font->Metrics().height;
    const DibPoint q{p.x - m_x, p.y - m_y};
    for (const CTextLine& line : m_lines) {
        if (line.linePos.x - s <= q.x && q.x <= line.linePos.x + line.lineExtent.x + s &&
            line.linePos.y <= q.y && q.y <= line.linePos.y + th)
            return &line;
    }
    return nullptr;
}

// Walks the words of the line under p and numbers them as LayoutLines does: from 1, with the
// marker, if there is one, as 0. A point outside every line gives -1.
int32_t CText::FindWordAt(DibPoint p) const
{
    const CTextLine* line = FindLineAt(p);
    if (!line)
        return -1;
    const size_t index = static_cast<size_t>(line - m_lines.data());
    const std::unique_ptr<platform::Font> font = GetFont(m_fontId);
    const int space = font->CharWidth(' ');
    const int s = space / 2;
    int n = WordsBefore(m_lines, index);
    const int px = p.x - m_x;
    int cx = line->linePos.x;
    bool found = false;
    for (std::string_view word : LineWords(line->lineText)) {
        const int w = font->TextWidth(word);
        const bool isMarker = m_hasMarker && !word.empty() && word[0] == kTextMarkerChar;
        // Half a space on each side leaves no gap between words: one 12 wide at 0 with a space of
        // 6 covers -3 to 15, and the next, at 18, starts at 15.
        int from = cx - s, to = cx + w + s;
        if (isMarker)
            to = cx + w;
        else if (m_hasMarker && n == 1)
            from = cx;
        if (from <= px && px <= to) {
            found = true;
            break;
        }
        cx += w + space - (isMarker ? space : 0);
        ++n;
    }
    if (!found)
        n = -1;
    return m_hasMarker ? n : n + 1;
}

void CText::Draw(COffScreen& page, const DibRect* clip) const
{
    DibRect bounds;
    GetBounds(bounds);
    if (clip) {
        bounds = Intersect(bounds, *clip);
    } else {
        int w = 0, h = 0;
        GetSurfaceHost().GetScreenSize(w, h);
        bounds = Intersect(bounds, {0, 0, w, h});
    }
    // There are no bits after a failed SetText, so nothing is drawn then.
    if (bounds.IsEmpty() || !m_picture.GetBits())
        return;
    page.BltSprite(const_cast<CSprite&>(m_picture), {m_x, m_y}, bounds, false);
}
