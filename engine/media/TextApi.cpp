/*
 * Creates, changes, measures and deletes text objects for modules, turning module coordinates into
 * screen coordinates on the way in. Two functions set the shared TextDefaults, and the measuring
 * functions read the font id back from there. The others take a text object, pass the change to it
 * and then invalidate its area through the screen host. Where a change can move the text, the area
 * covers both the old and the new place, so the old bounds have to be read before the change.
 */
#include "engine/media/TextApi.h"

#include "engine/media/CText.h"
#include "engine/media/CTextList.h"
#include "engine/media/ScreenHost.h"
#include "platform/fonts.h"

#include <algorithm>
#include <memory>

namespace {

void Invalidate(const DibRect& r)
{
    GetScreenHost().InvalidateRect(&r);
}

// Reads the bounds at the time of the call, so the setters call it after their change.
void InvalidateBounds(const CText* text)
{
    DibRect r;
    text->GetBounds(r);
    Invalidate(r);
}

// The smallest rectangle around both. An empty input is not skipped: {0,0,0,0} with {10,10,20,20}
// gives {0,0,20,20}.
DibRect Union(const DibRect& a, const DibRect& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// Sizes on screen equal sizes in the module.
int ScaleDistance(int d)
{
    return d;
}

} // namespace

void SetTextFontId(int16_t fontId)
{
    TextDefaults().fontId = fontId;
}

// The defaults hold RGB values, so the colour codes are converted here, at the time of the call.
// SetTextObjectColors passes its codes on unconverted.
void SetTextColors(int16_t foreCode, int16_t backCode, uint16_t mode)
{
    CScreenHost& host = GetScreenHost();
    CTextDefaults& d = TextDefaults();
    d.foreColor = host.ColorCodeRGB(foreCode);
    d.backColor = host.ColorCodeRGB(backCode);
    d.mode = mode;
}

// Measures in the default font, not in that of an existing text object. The width has to fit in
// int16_t.
int16_t MeasureText(const char* text)
{
    if (!text)
        return 0;
    const auto font = CText::GetFont(TextDefaults().fontId);
    return static_cast<int16_t>(ScaleDistance(font->TextWidth(text)));
}

// The distance from one line to the next: a height of 12 with an external leading of 3 gives 15.
int16_t GetTextLineHeight()
{
    const auto font = CText::GetFont(TextDefaults().fontId);
    const platform::FontMetrics m = font->Metrics();
    return static_cast<int16_t>(ScaleDistance(m.height + m.externalLeading));
}

CText* NewText(const char* text, DibRect moduleRect, uint16_t align)
{
    CScreenHost& host = GetScreenHost();
    CTextList* list = host.GetTextList();
    if (!list)
        return nullptr;
    // The origin is converted to screen coordinates, while width and height pass through
    // ScaleDistance, which leaves them as they are.
    const int x = host.ToScreenH(static_cast<int16_t>(moduleRect.left));
    const int y = host.ToScreenV(static_cast<int16_t>(moduleRect.top));
    CText* t = list->NewText(text, ScaleDistance(moduleRect.Width()),
                             ScaleDistance(moduleRect.Height()), x, y, align);
    if (t)
        InvalidateBounds(t);
    return t;
}

void SetTextString(CText* text, const char* string)
{
    if (!text)
        return;
    text->SetString(string);
    InvalidateBounds(text);
}

void SetTextObjectColors(CText* text, int16_t foreCode, int16_t backCode)
{
    if (!text)
        return;
    text->SetColors(foreCode, backCode);
    InvalidateBounds(text);
}

void SetTextObjectMode(CText* text, uint16_t mode)
{
    if (!text)
        return;
    text->SetBackgroundMode(mode);
    InvalidateBounds(text);
}

void SetTextRect(CText* text, DibRect moduleRect)
{
    if (!text)
        return;
    CScreenHost& host = GetScreenHost();
    const DibRect r{host.ToScreenH(static_cast<int16_t>(moduleRect.left)),
                    host.ToScreenV(static_cast<int16_t>(moduleRect.top)),
                    host.ToScreenH(static_cast<int16_t>(moduleRect.right)),
                    host.ToScreenV(static_cast<int16_t>(moduleRect.bottom))};
    // The old bounds are taken before SetRect replaces them; without them the place the text
    // leaves would not be redrawn.
    DibRect old;
    text->GetBounds(old);
    text->SetRect(r);
    Invalidate(Union(old, r));
}

void OffsetText(CText* text, int16_t dx, int16_t dy)
{
    if (!text)
        return;
    DibRect old;
    text->GetBounds(old);
    // The offset counts from the current bounds: a left edge of 40 with dx -15 moves to 25.
    text->SetPosition({old.left + ScaleDistance(dx), old.top + ScaleDistance(dy)});
    DibRect now;
    text->GetBounds(now);
    Invalidate(Union(old, now));
}

void RedrawText(CText* text, uint16_t first, uint16_t last)
{
    if (!text)
        return;
    text->Render(first, last);
    InvalidateBounds(text);
}

int16_t CountTextWords(CText* text)
{
    return text ? text->CountWords() : 0;
}

void GetTextWord(CText* text, int16_t n, char* out, size_t size)
{
    if (!out || size == 0)
        return;
    // With no text the caller still gets a terminated, empty string.
    if (!text) {
        out[0] = 0;
        return;
    }
    text->GetWord(n, out, size);
}

void SetTextMarker(CText* text, int16_t flag)
{
    if (!text)
        return;
    text->SetMarker(flag);
    InvalidateBounds(text);
}

// Marks nothing dirty, unlike the other setters that take a text object.
void SetTextUserValue(CText* text, int16_t value)
{
    if (text)
        text->SetUserValue(value);
}

void DeleteText(CText* text)
{
    CTextList* list = GetScreenHost().GetTextList();
    // Only a text of the list is known to be alive.
    if (!text || !list || !list->Contains(text))
        return;
    // The order matters: the bounds are read and the host forgets the text while the object still
    // exists, and the area is invalidated once the text has left the list, so the redraw finds it
    // gone.
    DibRect old;
    text->GetBounds(old);
    GetScreenHost().ForgetText(text);
    list->DeleteText(text);
    Invalidate(old);
}
