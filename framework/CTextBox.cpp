/*
 * Breaks a text into lines, draws them into a picture and shows that picture through an animation.
 * Init chooses one of three modes: a fixed rectangle, a fixed width that grows downwards, or a
 * single line sized to its text. Layout fills m_Lines and m_Bounds, CreatePicture makes or reuses
 * the picture, and Repaint draws into it. The box holds only a pointer to the caller's string, so
 * the caller must run Refresh after changing the text; until then the lines describe the old one.
 * Scrolling repaints the existing lines without a new layout.
 */
#include "framework/CTextBox.h"

#include "engine/runtime/ScreenApi.h"
#include "framework/CEmbedableString.h"
#include "framework/CTxtFont.h"
#include "framework/SpriteGlue.h"
#include "framework/SpritePixels.h"

#include <algorithm>
#include <cmath>

using namespace textbox;

namespace {

// The animation starts on this picture, which the box does not own, until CreatePicture swaps in
// one that it does.
constexpr int16_t kBlankPicture = 2;
constexpr uint8_t kSpace = 32;

bool IsBreak(uint8_t b)
{
    return b == 10 || b == 13;
}

// Positions are summed in 32 bits and saturate here, so a very long text does not wrap round to
// negative coordinates.
int16_t Clamp16(int32_t v)
{
    return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

} // namespace

CTextBox::CTextBox(CEmbedableString* text, CTxtFont* font, CPoint16 position, const CRect16& rect,
                   uint8_t flags, int16_t)
{
    CTextBoxSpec spec;
    spec.text = text;
    spec.font = font;
    spec.position = position;
    spec.rect = &rect;
    spec.flags = flags;
    Init(spec);
}

CTextBox::CTextBox(const CTextBoxSpec& spec)
{
    Init(spec);
}

// The order matters: Layout copies the flags into each line and uses margins and line spacing, so
// these are set first, and CreatePicture needs both the bounds from Layout and the animation.
void CTextBox::Init(const CTextBoxSpec& spec)
{
    m_pText = spec.text;
    m_pFont = spec.font;
    m_Position = spec.position;
    m_nFlags = spec.flags;
    NormaliseFlags();
    m_Margins = spec.margins;
    m_nBorderWidth = std::max<int16_t>(spec.borderWidth, 0);
    m_nBorderColor = spec.borderColor;
    m_nBackPicture = spec.backPicture;
    m_BackPicturePosition = spec.backPicturePosition;
    m_nTextColor = spec.textColor;
    m_nBackColor = spec.backColor;
    // Without a given spacing the gap comes from the font: a descent of 4 gives 7.
    m_nLineSpacing =
        spec.lineSpacing == kKeep ? static_cast<int16_t>(FontDescent() + 3) : spec.lineSpacing;
    m_pAnim = NewAnim(m_Position.x, m_Position.y, kBlankPicture);

    // Only the size of the rectangle survives, because Layout moves the bounds to the origin: (10,
    // 20, 110, 60) becomes (0, 0, 100, 40). Where the box stands comes from the position alone.
    if (spec.rect) {
        m_nMode = kFixed;
        m_Bounds = *spec.rect;
        Layout(static_cast<int16_t>(spec.rect->bottom - spec.rect->top),
               static_cast<int16_t>(spec.rect->right - spec.rect->left), 1);
    } else if (spec.width != -1) {
        m_nMode = kGrowDown;
        Layout(-1, spec.width, 1);
    } else {
        m_nMode = kOneLine;
        m_Bounds = OneLineBounds();
        Layout(m_Bounds.bottom, m_Bounds.right, 1);
    }
    CreatePicture();
}

CTextBox::~CTextBox()
{
    // The picture shown and those whose swap never ran are still ours.
    ForgetShownPictures();
    // The engine forgets the animation without repainting where it was.
    InvalidateAnim(m_pAnim);
    DisposeAnim(m_pAnim);
    // The current picture is usually in this list as well, so it is skipped here and disposed of
    // once below.
    for (int16_t picture : m_Shown)
        if (picture != m_nPicture)
            DisposeSprite(picture);
    if (m_nPicture >= 0)
        DisposeSprite(m_nPicture);
}

void CTextBox::ForgetShownPictures()
{
    // The animation has freed every picture before the one it shows now.
    const int16_t current = GetAnimSprite(m_pAnim);
    // With 5, 6 and 7 listed and 6 on show, 5 is dropped and 6 and 7 stay. If the animation shows
    // a picture not in the list, such as the blank one, nothing is dropped.
    const auto it = std::find(m_Shown.begin(), m_Shown.end(), current);
    if (it != m_Shown.end())
        m_Shown.erase(m_Shown.begin(), it);
}

void CTextBox::NormaliseFlags()
{
    if (!(m_nFlags & kHorizontal))
        m_nFlags |= kLeft;
    if (!(m_nFlags & kVertical))
        m_nFlags |= kTop;
}

// --- text and font access ------------------------------------------------------------

const char* CTextBox::Bytes() const
{
    return m_pText ? m_pText->GetBuffer() : nullptr;
}

int32_t CTextBox::Length() const
{
    return m_pText ? m_pText->GetLength() : 0;
}

int32_t CTextBox::CharCount() const
{
    return m_pText ? CEmbedableString::GetCharCount(*m_pText) : 0;
}

int16_t CTextBox::Ascent() const
{
    return m_pFont ? m_pFont->GetAscent() : 0;
}

int16_t CTextBox::FontDescent() const
{
    return m_pFont ? m_pFont->GetFontDescent() : 0;
}

// The count is in characters from the start of the line, while the last argument is the number of
// bytes left in the text, which bounds a block at the end.
int16_t CTextBox::LineWidth(const CTextLine& line, int32_t count)
{
    if (!m_pFont || !m_pText)
        return 0;
    return m_pFont->TextWidth(Bytes() + line.start, count, Length() - line.start);
}

int16_t CTextBox::TextDescent(const CTextLine& line)
{
    if (!m_pFont || !m_pText)
        return 0;
    return m_pFont->GetMaxDescent(Bytes() + line.start, line.drawn, Length() - line.start);
}

// The pointer holds only until the next Layout, which clears the lines.
const CTextLine* CTextBox::GetLine(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(m_Lines.size()))
        return nullptr;
    return &m_Lines[size_t(index)];
}

CRect16 CTextBox::OneLineBounds()
{
    const int16_t w = m_pFont && m_pText ? m_pFont->TextWidth(Bytes(), CharCount(), Length()) : 0;
    const int16_t h = m_pFont ? m_pFont->GetLineHeight() : 0;
    return CRect16(0, 0, Clamp16(w + 2 * m_Margins.x), Clamp16(h + 2 * m_Margins.y));
}

// --- layout -------------------------------------------------------------------------

void CTextBox::Layout(int16_t height, int16_t width, int16_t skipLeadingSpaces)
{
    // Fills each line as far as it goes: an element joins while it fits in `room`. On overflow the
    // line is cut at its last space, failing that before the element, and an element too wide for
    // an empty line gets one to itself. Each pass therefore consumes an element or closes a line
    // that holds some, so the loop ends even when the margins leave no room.
    m_Lines.clear();
    const int32_t length = Length();
    const int32_t count = CharCount();
    // No lines exist after this, so code that takes the first or last line must check for an empty
    // list. An automatic height of -1 becomes 0.
    if (!m_pFont || count == 0) {
        m_nLastLineWidth = 0;
        SetBoundsFromLayout(width, std::max<int16_t>(height, 0));
        return;
    }
    const char* bytes = Bytes();
    const auto* p = reinterpret_cast<const uint8_t*>(bytes);
    const int32_t spacing = m_pFont->GetSpacing();
    const int32_t room = int32_t(width) - 2 * m_Margins.x;

    // The line being laid out.
    CTextLine line;
    int32_t lineWidth = 0;
    int32_t read = 0;
    int32_t drawnAtSpace = -1; // drawn count before the last space; -1: no space yet
    int32_t afterSpace = 0;    // byte and character just past that space
    int32_t afterSpaceChar = 0;
    auto begin = [&](int32_t at, int32_t charIndex) {
        line = CTextLine{};
        line.start = at;
        line.startChar = charIndex;
        line.flags = m_nFlags;
        lineWidth = 0;
        read = 0;
        drawnAtSpace = -1;
    };

    int32_t at = 0;
    int32_t charIndex = 0;
    // The current line began the text or followed a break, so it stands even
    // when empty; one that began at a wrap does not.
    bool standing = true;
    begin(0, 0);
    while (charIndex < count && at < length) {
        const int32_t size = CTxtFont::ElementSize(bytes, at, length);
        const bool block = size > 1 || CEmbedableString::IsBlockCode(bytes[at]);
        const uint8_t b = p[at];
        if (!block && IsBreak(b)) {
            // The break counts as scanned but not as drawn, so the caret can stand before it while
            // nothing is painted for it.
            line.scanned = read + 1;
            m_Lines.push_back(line);
            begin(at + 1, charIndex + 1);
            ++at;
            ++charIndex;
            standing = true;
            continue;
        }
        const bool space = !block && b == kSpace;
        // Skipped spaces move the start of the line, so they belong to no line; GetCharPoint has
        // to allow for such gaps.
        if (space && read == 0 && skipLeadingSpaces) {
            line.start = at + 1;
            line.startChar = charIndex + 1;
            ++at;
            ++charIndex;
            continue;
        }
        if (space) {
            // Noted before the width test, so a space that itself overflows becomes the cut and is
            // swallowed. The drawn count stops at the last non-space: in "ab  cd" it is 2 at both
            // spaces.
            drawnAtSpace = line.drawn;
            afterSpace = at + size;
            afterSpaceChar = charIndex + 1;
        }
        lineWidth += m_pFont->ElementWidth(bytes, at, length);
        if (room < lineWidth) {
            standing = false;
            if (drawnAtSpace >= 0) {
                // Before the last space; the next line starts after it.
                line.drawn = drawnAtSpace;
                // One more than the characters up to the next line. With elements 10 wide, no
                // spacing and room 40, "ab cd" overflows at 'd': drawn is 2, scanned is 4 and the
                // next line starts at character 3. GetCharPoint uses the extra one to let the
                // caret rest at the end of this line.
                line.scanned = afterSpaceChar - line.startChar + 1;
                m_Lines.push_back(line);
                at = afterSpace;
                charIndex = afterSpaceChar;
                begin(at, charIndex);
            } else if (read == 0) {
                // A lone element wider than the box has a line of its own.
                line.drawn = 1;
                line.scanned = 1;
                m_Lines.push_back(line);
                begin(at + size, charIndex + 1);
                at += size;
                ++charIndex;
            } else {
                // The element that overflows starts the next line.
                line.scanned = read + 1;
                m_Lines.push_back(line);
                begin(at, charIndex);
            }
            continue;
        }
        ++read;
        if (!space)
            line.drawn = read;
        // Added after the width test, so the last element needs no room for the spacing behind it:
        // with width 10, spacing 2 and room 34, three elements fit exactly.
        lineWidth += spacing;
        at += size;
        ++charIndex;
    }
    line.scanned = read;
    // "ab" followed by a break gives a second, empty line where the caret can go. A line begun by
    // a wrap is dropped when nothing is left for it, but then the wrap has already stored one, so
    // back() below is valid.
    if (read > 0 || standing)
        m_Lines.push_back(line);
    m_nLastLineWidth = LineWidth(m_Lines.back(), m_Lines.back().drawn);

    const int16_t ascent = Ascent();
    int32_t baseline = m_Margins.y + ascent;
    // With top margin 2, ascent 10 and spacing 6 the baselines are 12, 28 and 44.
    for (CTextLine& l : m_Lines) {
        l.baseline = Clamp16(baseline);
        baseline += m_nLineSpacing + ascent;
    }
    AdjustForBlocks();

    int16_t h = height;
    // Automatic height, measured after the blocks have moved the baselines: a last baseline of 44,
    // descent 3 and margin 2 give 44 + 1 + 3 + 2 = 50.
    if (height == -1) {
        const CTextLine& last = m_Lines.back();
        h = Clamp16(int32_t(last.baseline) + 1 + TextDescent(last) + m_Margins.y);
    }
    SetBoundsFromLayout(width, h);
}

// Moves baselines down to make room for inline pictures, top to bottom, since each line depends on
// the final baseline of the one above. Take baselines 12, 28 and 44 and spacing 6: a picture 20
// high with offset 2 on the second line reaches 18 above its baseline, so that line goes to 12 +
// 18 + 6 = 36 and the third, pushed by the same 8, to 52.
void CTextBox::AdjustForBlocks()
{
    const char* bytes = Bytes();
    const int32_t length = Length();
    const int16_t fontDescent = FontDescent();
    int32_t moved = 0; // how far the lines so far pushed the following ones
    int32_t previousExcess = 0;
    for (size_t i = 0; i < m_Lines.size(); ++i) {
        CTextLine& line = m_Lines[i];
        const int32_t before = line.baseline + moved;
        int32_t baseline = before;
        // How far a picture hangs below the font's own descent: offset 7 with descent 4 gives 3,
        // by which the following lines move down too.
        int32_t excess = 0;
        int32_t at = line.start;
        for (int32_t c = 0; c < line.drawn && at < length; ++c) {
            const int32_t size = CTxtFont::ElementSize(bytes, at, length);
            const auto code = static_cast<uint8_t>(bytes[at]);
            // Gap blocks only take up width, so they cannot move a line.
            if (CEmbedableString::IsBlockCode(bytes[at]) && code != CEmbedableString::kGapBlock) {
                int16_t h = 0, w = 0, offset = 0;
                m_pFont->MeasureBlock(reinterpret_cast<const uint8_t*>(bytes + at), size, &h, &w,
                                      &offset);
                const int32_t above = h - offset;
                if (i == 0)
                    baseline = std::max(baseline, above);
                else
                    baseline = std::max(baseline, int32_t(m_Lines[i - 1].baseline) + above +
                                                      m_nLineSpacing + previousExcess);
                if (offset > fontDescent)
                    excess = std::max(excess, int32_t(offset - fontDescent));
            }
            at += size;
        }
        line.baseline = Clamp16(baseline);
        moved += baseline - before + excess;
        previousExcess = excess;
    }
}

void CTextBox::SetBoundsFromLayout(int16_t width, int16_t height)
{
    m_Bounds = CRect16(0, 0, width, height);
}

// --- pictures -----------------------------------------------------------------------

void CTextBox::CreatePicture()
{
    // An empty text without margins has no area; it still gets a picture one pixel wide and high.
    if (m_Bounds.right <= m_Bounds.left)
        m_Bounds.right = static_cast<int16_t>(m_Bounds.left + 1);
    if (m_Bounds.bottom <= m_Bounds.top)
        m_Bounds.bottom = static_cast<int16_t>(m_Bounds.top + 1);
    const int16_t w = static_cast<int16_t>(m_Bounds.right - m_Bounds.left);
    const int16_t h = static_cast<int16_t>(m_Bounds.bottom - m_Bounds.top);

    int16_t oldW = 0, oldH = 0;
    if (m_nPicture >= 0)
        GetSpriteSize(m_nPicture, &oldW, &oldH);
    if (m_nPicture >= 0 && oldW == w && oldH == h) {
        // The same size: the picture the animation has is drawn again.
        m_bPictureNeeded = false;
        Repaint();
        QueueRedraw();
        return;
    }
    // Drops the pictures the animation has already freed before a new one joins the list, so the
    // destructor does not dispose of them again.
    ForgetShownPictures();
    const int16_t picture = NewSprite(w, h, 1);
    if (picture <= 0)
        return; // the box keeps the picture it has
    m_nPicture = picture;
    m_bPictureNeeded = false;
    // Drawn before it is handed to the animation, so the swap brings in a finished picture.
    Repaint();
    m_Shown.push_back(picture);
    AnimAddReplaceSprite(m_pAnim, picture);
}

void CTextBox::Repaint()
{
    if (m_nPicture < 0)
        return;
    // Old glyphs go whether or not a background is set.
    FillRect(m_nPicture, CRect16(0, 0, INT16_MAX, INT16_MAX), 0);
    if (m_nBackPicture != -1 || m_nBackColor != 0 || m_nBorderWidth > 0)
        PaintBackground();
    // A font may serve several boxes, so it is pointed at this picture on each repaint.
    if (m_pFont)
        m_pFont->SetTarget(m_nPicture);
    DrawLines();
}

void CTextBox::PaintBackground()
{
    const int16_t w = static_cast<int16_t>(m_Bounds.right - m_Bounds.left);
    const int16_t h = static_cast<int16_t>(m_Bounds.bottom - m_Bounds.top);
    // Opposite sides may meet but not cross: a box of 30 by 10 takes a border of at most 5.
    m_nBorderWidth = std::min<int16_t>(m_nBorderWidth, static_cast<int16_t>(std::min(w, h) / 2));
    if (m_nBackPicture != -1) {
        CopySpriteRect(m_nBackPicture, GetSpriteRect(m_nBackPicture), m_nPicture,
                       m_BackPicturePosition, 0, nullptr);
        if (m_nBorderWidth > 0)
            DrawBorder(m_Bounds);
        return;
    }
    CRect16 inner = m_Bounds;
    // InsetRect shrinks for a negative number, so the fill stays inside the border.
    InsetRect(inner, static_cast<int16_t>(-m_nBorderWidth));
    FillRect(m_nPicture, inner, m_nBackColor);
    if (m_nBorderWidth > 0)
        DrawBorder(m_Bounds);
}

void CTextBox::DrawBorder(const CRect16& outer)
{
    CRect16 frame = outer;
    // One ring of one pixel per step, from the outside in.
    for (int16_t i = 0; i < m_nBorderWidth; ++i) {
        CRect16 clamped = frame;
        ClampRect(clamped, m_nPicture);
        FrameRect(m_nPicture, clamped, static_cast<uint8_t>(m_nBorderColor));
        InsetRect(frame, -1);
    }
}

void CTextBox::DrawLines()
{
    if (!m_pFont || m_Lines.empty())
        return;
    // The text colour belongs to the font, not the box, so it is put back after drawing.
    const uint8_t savedColour = m_pFont->GetTextColor();
    if (m_nTextColor != kKeep)
        m_pFont->SetTextColor(static_cast<uint8_t>(m_nTextColor));

    // A new layout may have fewer lines than the scroll position assumes, and only a fixed box
    // corrects m_nFirstLine itself in Refresh.
    const int16_t first = std::min<int16_t>(m_nFirstLine, MaxFirstLine());
    int32_t shift = 0;
    int32_t spare = 0;
    // Vertical alignment applies only to an unscrolled fixed box; the other modes size themselves
    // to the text, and a scrolled one starts at the top.
    const bool aligned = m_nMode == kFixed && first == 0 && !(m_nFlags & kTop);
    if (first > 0) {
        // Brings the first visible line to the top. With baselines 12, 28 and 44, spacing 6 and
        // margin 2, scrolling by one line shifts by 12 + 6 - 2 = 16, so the second line lands at
        // 12.
        shift = m_Lines[size_t(first - 1)].baseline + m_nLineSpacing - m_Margins.y;
    } else if (aligned) {
        const CTextLine& last = m_Lines.back();
        const int32_t descent = std::max(TextDescent(last), FontDescent());
        // Free height under the last line: bottom 60, baseline 44 and descent 3 leave 12. Text
        // taller than the box leaves 0, so it is not pushed up.
        spare = std::max<int32_t>(0, m_Bounds.bottom - (last.baseline + 1 + descent));
    }
    const size_t n = m_Lines.size();
    for (size_t i = size_t(first); i < n; ++i) {
        // A copy, so m_Lines keeps the unshifted baselines for later repaints and caret points.
        CTextLine line = m_Lines[i];
        int32_t baseline = line.baseline;
        if (aligned) {
            // Spreading 12 spare pixels over three lines moves them by 0, 6 and 12. The last line
            // takes the whole spare directly, which also keeps a single line away from the
            // division by n - 1.
            if (m_nFlags & kBottom)
                baseline += spare;
            else if (m_nFlags & kMiddle)
                baseline += spare / 2;
            else if (m_nFlags & kSpread)
                baseline +=
                    i + 1 == n
                        ? spare
                        : static_cast<int32_t>((double(spare) / double(n - 1) + 0.5) * double(i));
        } else {
            baseline -= shift;
        }
        if (baseline - Ascent() > m_Bounds.bottom)
            break;
        line.baseline = Clamp16(baseline);
        DrawLine(line);
    }
    m_pFont->SetTextColor(savedColour);
}

// In a box 100 wide with margin 4, a text 30 wide starts at 4 on the left, 66 on the right and 35
// in the centre, where the margin plays no part. Left wins when several bits are set.
int32_t CTextBox::AlignedX(uint8_t flags, int32_t width) const
{
    if (flags & kLeft)
        return m_Margins.x;
    if (flags & kRight)
        return m_Bounds.right - (width + m_Margins.x);
    if (flags & kCentre)
        return (m_Bounds.right >> 1) - (width >> 1);
    return m_Margins.x;
}

void CTextBox::DrawLine(const CTextLine& line)
{
    if (!m_pFont || !m_pText)
        return;
    const int16_t w = LineWidth(line, line.drawn);
    const uint8_t flags = line.flags;
    const char* bytes = Bytes() + line.start;
    const int32_t length = Length() - line.start;
    m_pFont->MoveTo(Clamp16(AlignedX(flags, w)), line.baseline);
    // Justified text is drawn only when no other horizontal bit is set; its width is what the
    // margins leave.
    if (!(flags & (kLeft | kRight | kCentre)) && (flags & kJustified)) {
        const int32_t width =
            std::max<int32_t>(0, m_Bounds.right - m_Bounds.left - 2 * m_Margins.x);
        m_pFont->DrawJustified(bytes, line.drawn, Clamp16(width), length);
        return;
    }
    m_pFont->DrawText(bytes, line.drawn, length);
}

void CTextBox::QueueRedraw()
{
    // A move by nothing leaves the position alone but queues a step, so that pixels changed in
    // place reach the screen.
    AnimAddMoveBy(m_pAnim, 0, 0);
}

// --- refresh and scrolling ---------------------------------------------------------------

void CTextBox::Refresh(int16_t skipLeadingSpaces)
{
    switch (m_nMode) {
    case kOneLine:
        // Laid out again, so no line outlives the text it was cut from.
        m_Bounds = OneLineBounds();
        Layout(m_Bounds.bottom, m_Bounds.right, skipLeadingSpaces);
        CreatePicture();
        return;
    case kGrowDown:
        // The width stays and the height is worked out anew, so the picture may have to be
        // replaced.
        Layout(-1, m_Bounds.right, skipLeadingSpaces);
        CreatePicture();
        return;
    default:
        Layout(static_cast<int16_t>(m_Bounds.bottom - m_Bounds.top),
               static_cast<int16_t>(m_Bounds.right - m_Bounds.left), skipLeadingSpaces);
        if (m_nFirstLine > MaxFirstLine())
            m_nFirstLine = MaxFirstLine();
        // Set by SetBounds. Without it the size is unchanged and drawing into the present picture
        // is enough.
        if (m_bPictureNeeded) {
            CreatePicture();
            return;
        }
        Repaint();
        QueueRedraw();
    }
}

// Even the last line may be scrolled to the top. A box without lines gives 0.
int16_t CTextBox::MaxFirstLine() const
{
    return static_cast<int16_t>(std::max<size_t>(m_Lines.size(), 1) - 1);
}

int16_t CTextBox::ScrollToLine(int16_t line)
{
    if (line < 0 || line > MaxFirstLine() || line == m_nFirstLine)
        return 0;
    m_nFirstLine = line;
    Repaint();
    QueueRedraw();
    return 1;
}

int16_t CTextBox::ScrollBy(int16_t lines)
{
    const int32_t target = std::clamp<int32_t>(int32_t(m_nFirstLine) + lines, 0, MaxFirstLine());
    return target == m_nFirstLine ? 0 : ScrollToLine(static_cast<int16_t>(target));
}

// --- caret points ----------------------------------------------------------------------

CPoint16 CTextBox::GetCharPoint(CPoint16* out, int32_t index, int16_t endRule)
{
    // Stays (-1, -1) for a box that is not fixed, one without a font, or an index outside 0 to the
    // character count.
    CPoint16 result(-1, -1);
    const int32_t count = CharCount();
    if (m_nMode == kFixed && m_pFont && index >= 0 && index <= count) {
        const uint8_t horizontal = m_nFlags & kHorizontal;
        // Turns the width of the text before the index into an x inside the box. Right-aligned,
        // with right edge 100, margin 4, line width 30 and 10 before the index, it gives 96 - 20 =
        // 76.
        auto place = [&](int32_t lineWidth, int32_t before, bool capLeft) -> int32_t {
            if (horizontal & kLeft) {
                const int32_t x = m_Margins.x + before;
                return capLeft ? std::min<int32_t>(x, m_Bounds.right - m_Margins.x) : x;
            }
            if (horizontal & kRight)
                return (m_Bounds.right - m_Margins.x) - (lineWidth - before);
            if (horizontal & kCentre)
                return (m_Bounds.right - lineWidth) / 2 + before;
            return -1;
        };
        // Measured from the start of the text rather than of the line, so leading spaces skipped
        // by Layout still move the caret.
        if (m_Lines.size() < 2) {
            const int32_t whole = m_pFont->TextWidth(Bytes(), count, Length());
            const int32_t before = m_pFont->TextWidth(Bytes(), index, Length());
            result =
                CPoint16(Clamp16(place(whole, before, false)), Clamp16(m_Bounds.top + m_Margins.y));
        } else {
            const size_t first = size_t(std::min<int16_t>(m_nFirstLine, MaxFirstLine()));
            // Used when no line claims the index, as for the position after the last character.
            size_t taken = m_Lines.size() - 1;
            for (size_t i = first; i < m_Lines.size(); ++i) {
                const CTextLine& l = m_Lines[i];
                // The rule decides where an index at a wrap belongs. For "ab cd" cut after the
                // space, the first line has drawn 2 and scanned 4: rule 0 ends it at 4, so index 3
                // stays there, while any other rule ends it at 3 and index 3 opens the second
                // line.
                const int32_t end = endRule == 0
                                        ? l.startChar + l.scanned
                                        : l.startChar + l.drawn + (l.drawn != l.scanned ? 1 : 0);
                if (index < end) {
                    taken = i;
                    break;
                }
            }
            int32_t k = index - m_Lines[taken].startChar;
            // An index inside skipped leading spaces lies before the line's first character, so it
            // goes to the line above.
            if ((k < 0 || (m_Lines[taken].scanned == 0 && index < count)) && taken > 0) {
                --taken;
                k = index - m_Lines[taken].startChar;
            }
            const CTextLine& l = m_Lines[taken];
            k = std::clamp<int32_t>(k, 0, std::max(l.scanned, 0));
            const int32_t x = place(LineWidth(l, l.drawn), LineWidth(l, k), true);
            // The y is relative to the first visible line, so it is 0 on that line, unlike the top
            // margin given for a single line above.
            result = CPoint16(Clamp16(x), Clamp16(l.baseline - m_Lines[first].baseline));
        }
    }
    if (out)
        *out = result;
    return result;
}

// Works in all modes but treats the text as one line, and starts from m_Position rather than the
// box: position 50, left margin 4 and 20 of text before the caret give 74.
int16_t CTextBox::GetCaretX(int32_t count)
{
    if (!m_pFont || !m_pText)
        return m_Position.x;
    const int32_t whole = m_pFont->TextWidth(Bytes(), CharCount(), Length());
    return Clamp16(m_Position.x + AlignedX(m_nFlags, whole) +
                   m_pFont->TextWidth(Bytes(), count, Length()));
}

// --- the animation -----------------------------------------------------------------------

void CTextBox::MoveBy(int16_t dx, int16_t dy)
{
    // Kept in step with the queued move, since GetCaretX reads the position from here and not from
    // the animation.
    m_Position =
        CPoint16(static_cast<int16_t>(m_Position.x + dx), static_cast<int16_t>(m_Position.y + dy));
    AnimAddMoveBy(m_pAnim, dx, dy);
}

void CTextBox::MoveTo(int16_t x, int16_t y)
{
    m_Position = CPoint16(x, y);
    AnimAddMoveTo(m_pAnim, x, y);
}

void CTextBox::BringToFront()
{
    AnimBringToFront(m_pAnim);
}

// Only records the rectangle. The flag makes the next Refresh of a fixed box go through
// CreatePicture, which checks the size again.
void CTextBox::SetBounds(const CRect16& bounds)
{
    m_Bounds = bounds;
    m_bPictureNeeded = true;
}

void CTextBox::SetClipRect(const CRect16& rect)
{
    SetAnimClipRect(m_pAnim, &rect);
}

// --- drawing on pictures -------------------------------------------------------------------

void CTextBox::ClampRect(CRect16& rect, int16_t picture)
{
    int16_t w = 0, h = 0;
    GetSpriteSize(picture, &w, &h);
    // Right and bottom are exclusive, so they may equal the width and height.
    rect.left = std::clamp<int16_t>(rect.left, 0, w);
    rect.right = std::clamp<int16_t>(rect.right, 0, w);
    rect.top = std::clamp<int16_t>(rect.top, 0, h);
    rect.bottom = std::clamp<int16_t>(rect.bottom, 0, h);
    // Keeps the size from going negative, which FillRect relies on for its fill count.
    if (rect.right < rect.left)
        rect.left = rect.right;
    if (rect.bottom < rect.top)
        rect.bottom = rect.top;
}

void CTextBox::FillRect(int16_t picture, const CRect16& rect, uint8_t colour)
{
    CRect16 r = rect;
    ClampRect(r, picture);
    SpritePixels px(picture);
    if (!px.IsValid())
        return;
    for (int y = r.top; y < r.bottom; ++y)
        std::fill_n(px.Bits() + size_t(y) * px.RowBytes() + r.left, r.right - r.left, colour);
}

void CTextBox::FrameRect(int16_t picture, const CRect16& rect, uint8_t colour)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    // The last pixel lies one inside the exclusive edge: (0, 0, 20, 10) is framed on columns 0 and
    // 19 and rows 0 and 9.
    const auto right = static_cast<int16_t>(rect.right - 1);
    const auto bottom = static_cast<int16_t>(rect.bottom - 1);
    DrawStraightLine(picture, rect.left, rect.top, right, rect.top, colour);
    DrawStraightLine(picture, rect.left, bottom, right, bottom, colour);
    DrawStraightLine(picture, rect.left, rect.top, rect.left, bottom, colour);
    DrawStraightLine(picture, right, rect.top, right, bottom, colour);
}

void CTextBox::DrawStraightLine(int16_t picture, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                                uint8_t colour)
{
    // Slanted lines are ignored. Both end points are drawn, in either order, and the part outside
    // the picture is cut off.
    if (x1 != x2 && y1 != y2)
        return;
    SpritePixels px(picture);
    if (!px.IsValid())
        return;
    const int left = std::max<int>(0, std::min(x1, x2));
    const int right = std::min<int>(px.Width() - 1, std::max(x1, x2));
    const int top = std::max<int>(0, std::min(y1, y2));
    const int bottom = std::min<int>(px.Height() - 1, std::max(y1, y2));
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            px.At(x, y) = colour;
}

// A positive number grows the rectangle and a negative one shrinks it: (0, 0, 20, 10) with -2
// becomes (2, 2, 18, 8).
void CTextBox::InsetRect(CRect16& rect, int16_t n)
{
    rect.left = static_cast<int16_t>(rect.left - n);
    rect.top = static_cast<int16_t>(rect.top - n);
    rect.right = static_cast<int16_t>(rect.right + n);
    rect.bottom = static_cast<int16_t>(rect.bottom + n);
}
