#pragma once

// A text laid out in lines with a bitmap font and drawn into an off-screen
// picture of the box's own, which an engine animation shows. Lines wrap at
// spaces and break at bytes 10 and 13; in-text blocks count as single
// characters; the box aligns its lines, can carry a background colour or
// picture and a border, scrolls by whole lines and tells where a character
// lies for a caret.
//
// The text and the font belong to the caller and must outlive the box. A box
// without a font lays out and draws nothing.

#include "engine/runtime/Geometry.h"

#include <cstdint>
#include <vector>

class CCorAnim;
class CEmbedableString;
class CTxtFont;

// One laid-out line. Counts are in characters, a block counting once.
struct CTextLine
{
    int32_t start = 0;     // byte offset of the first character
    int32_t startChar = 0; // character index of the first character
    int32_t drawn = 0;     // characters drawn, trailing spaces excluded
    // Characters read for the line: through the break for a broken line,
    // through the first character of the next line for a wrapped one.
    int32_t scanned = 0;
    int16_t baseline = 0;
    uint8_t flags = 0;
};

namespace textbox {
// Horizontal alignment.
constexpr uint8_t kLeft = 1;
constexpr uint8_t kRight = 2;
constexpr uint8_t kCentre = 4;
constexpr uint8_t kJustified = 8;
// Vertical alignment.
constexpr uint8_t kTop = 16;
constexpr uint8_t kBottom = 32;
constexpr uint8_t kMiddle = 64;
constexpr uint8_t kSpread = 128;
constexpr uint8_t kHorizontal = 15;
constexpr uint8_t kVertical = 240;
// A text colour or line spacing of this value keeps the font's.
constexpr int16_t kKeep = 999;
// Layout modes.
constexpr uint8_t kOneLine = 1;
constexpr uint8_t kGrowDown = 2;
constexpr uint8_t kFixed = 3;
} // namespace textbox

struct CTextBoxSpec
{
    CEmbedableString* text = nullptr;
    CTxtFont* font = nullptr;
    CPoint16 position = CPoint16(0, 0);
    int16_t width = -1;            // -1: none; else the box grows downward at this width
    const CRect16* rect = nullptr; // a fixed rectangle; wins over a width
    uint8_t flags = 17;            // left and top
    CPoint16 margins = CPoint16(0, 0);
    int16_t borderWidth = 0; // negative counts as 0
    int16_t borderColor = textbox::kKeep;
    int16_t backPicture = -1; // -1: none
    CPoint16 backPicturePosition = CPoint16(0, 0);
    int16_t textColor = textbox::kKeep;
    int16_t lineSpacing = textbox::kKeep; // kKeep: the font's largest descent + 3
    uint8_t backColor = 0;                // 0: none
};

class CTextBox
{
public:
    // A fixed rectangle; the value passed last is not used.
    CTextBox(CEmbedableString* text, CTxtFont* font, CPoint16 position, const CRect16& rect,
             uint8_t flags, int16_t unused = 0);
    explicit CTextBox(const CTextBoxSpec& spec);
    ~CTextBox();
    CTextBox(const CTextBox&) = delete;
    CTextBox& operator=(const CTextBox&) = delete;

    // Lays the text out again for the box's mode and redraws it.
    void Refresh(int16_t skipLeadingSpaces);
    void CreatePicture();
    void DrawLines();
    void DrawLine(const CTextLine& line);
    // Has the engine redraw the animation.
    void QueueRedraw();

    // The first visible line stays between 0 and the last line; 1 when it
    // changed, 0 otherwise.
    int16_t ScrollToLine(int16_t line);
    int16_t ScrollBy(int16_t lines);

    int16_t GetLineCount() const { return static_cast<int16_t>(m_Lines.size()); }
    const CTextLine* GetLine(int32_t index) const;
    int16_t GetFirstVisibleLine() const { return m_nFirstLine; }
    int16_t GetWidth() const { return m_Bounds.right; }
    const CRect16& GetBounds() const { return m_Bounds; }
    int16_t GetPicture() const { return m_nPicture; }
    CCorAnim* GetAnim() const { return m_pAnim; }
    CPoint16 GetPosition() const { return m_Position; }
    uint8_t GetMode() const { return m_nMode; }
    uint8_t GetFlags() const { return m_nFlags; }
    int16_t GetLineSpacing() const { return m_nLineSpacing; }
    int16_t GetLastLineWidth() const { return m_nLastLineWidth; }
    CTxtFont* GetFont() const { return m_pFont; }
    const CEmbedableString* GetText() const { return m_pText; }

    // Where character `index` lies in a fixed box, relative to its top left
    // (the y of a line is its baseline less the first visible one's); a
    // nonzero end rule puts an index at a wrap on the next line. (-1, -1)
    // when there is none, and x is -1 for justified text.
    CPoint16 GetCharPoint(CPoint16* out, int32_t index, int16_t endRule);
    // Screen x after `count` characters of a one-line text.
    int16_t GetCaretX(int32_t count);
    int16_t OwnsAnim(const CCorAnim* anim) const { return anim && anim == m_pAnim ? 1 : 0; }

    void MoveBy(int16_t dx, int16_t dy);
    void MoveTo(int16_t x, int16_t y);
    void BringToFront();
    // The next Refresh lays out for the new size and makes a new picture.
    void SetBounds(const CRect16& bounds);
    void SetClipRect(const CRect16& rect);
    void SetBackColor(uint8_t colour) { m_nBackColor = colour; }
    void SetBackPicture(int16_t pictureId) { m_nBackPicture = pictureId; }
    void SetTextColor(int16_t colour) { m_nTextColor = colour; }

    // Drawing on a picture, every pixel kept inside it.
    static void FillRect(int16_t picture, const CRect16& rect, uint8_t colour);
    static void ClampRect(CRect16& rect, int16_t picture);
    static void FrameRect(int16_t picture, const CRect16& rect, uint8_t colour);
    // Horizontal and vertical lines, both ends included; others draw nothing.
    static void DrawStraightLine(int16_t picture, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                                 uint8_t colour);
    // Grows the rectangle by n on every side (a negative n shrinks it).
    static void InsetRect(CRect16& rect, int16_t n);

private:
    void Init(const CTextBoxSpec& spec);
    void NormaliseFlags();
    void Layout(int16_t height, int16_t width, int16_t skipLeadingSpaces);
    void AdjustForBlocks();
    void SetBoundsFromLayout(int16_t width, int16_t height);
    CRect16 OneLineBounds();
    void PaintBackground();
    void DrawBorder(const CRect16& outer);
    // The whole picture drawn again without a new picture.
    void Repaint();
    int16_t MaxFirstLine() const;
    // Where a line of that width starts: left, right and centre in that order.
    int32_t AlignedX(uint8_t flags, int32_t width) const;
    int16_t LineWidth(const CTextLine& line, int32_t count);
    int16_t TextDescent(const CTextLine& line);
    int16_t Ascent() const;
    int16_t FontDescent() const;
    const char* Bytes() const;
    int32_t Length() const;
    int32_t CharCount() const;
    void ForgetShownPictures();

    std::vector<CTextLine> m_Lines;
    CEmbedableString* m_pText = nullptr;
    CTxtFont* m_pFont = nullptr;
    CCorAnim* m_pAnim = nullptr;
    int16_t m_nTextColor = textbox::kKeep;
    int16_t m_nPicture = -1;
    int16_t m_nLineSpacing = 0;
    int16_t m_nFirstLine = 0;
    int16_t m_nBorderWidth = 0;
    int16_t m_nBorderColor = textbox::kKeep;
    int16_t m_nBackPicture = -1;
    int16_t m_nLastLineWidth = 0;
    bool m_bPictureNeeded = true;
    CRect16 m_Bounds;
    CPoint16 m_BackPicturePosition = CPoint16(0, 0);
    CPoint16 m_Margins = CPoint16(0, 0);
    CPoint16 m_Position = CPoint16(0, 0);
    uint8_t m_nMode = textbox::kOneLine;
    uint8_t m_nBackColor = 0;
    uint8_t m_nFlags = 17;
    // Pictures handed to the animation whose swaps may still be queued, the
    // one it shows first; the animation frees each as the next replaces it.
    std::vector<int16_t> m_Shown;
};
