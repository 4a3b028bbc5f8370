/*
 * Reads and changes sprite pixels by sprite id, and runs waits during which the engine keeps
 * taking idle turns. The pixel functions open a short-lived SpritePixels view and work on its
 * bytes directly; of those that write, only the dissolves also ask for a repaint. The waits
 * alternate Delay with a short sleep, and end on a waiting close, on the awaited event or at a
 * time limit, most of them on a mouse press too.
 */
#include "framework/SpriteGlue.h"

#include "engine/media/SoundApi.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ModalLoop.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/SpritePixels.h"
#include "platform/clock.h"

#include <algorithm>
#include <cstring>
#include <vector>

int16_t ColorNumberToPaletteIndex(int16_t colourNumber)
{
    // Only the low byte of a number other than 0 counts: 5 and 261 both give 15.
    return colourNumber == 0 ? 0 : static_cast<int16_t>((colourNumber & 255) + 10);
}

int16_t CreateBlankSprite(int16_t width, int16_t height, int16_t transparent)
{
    return NewSprite(width, height, transparent);
}

void GetSpriteDimensions(int16_t sprite, int16_t* width, int16_t* height)
{
    GetSpriteSize(sprite, width, height);
}

CRect16 GetSpriteRect(int16_t sprite)
{
    int16_t w = 0, h = 0;
    GetSpriteSize(sprite, &w, &h);
    return CRect16(0, 0, w, h);
}

CRect16 GetOpaqueBounds(int16_t sprite, const CRect16& area)
{
    SpritePixels px(sprite);
    CRect16 r = px.Clip(area == kNoRect ? px.Rect() : area);
    auto rowEmpty = [&](int y) {
        for (int x = r.left; x < r.right; ++x)
            if (px.At(x, y))
                return false;
        return true;
    };
    auto columnEmpty = [&](int x) {
        for (int y = r.top; y < r.bottom; ++y)
            if (px.At(x, y))
                return false;
        return true;
    };
    // Rows are trimmed from both ends, then columns over the remaining rows only. Opaque pixels in
    // rows 3 and 7 alone give top 3 and bottom 8, as bottom is exclusive.
    while (r.top < r.bottom && rowEmpty(r.top))
        ++r.top;
    while (r.bottom > r.top && rowEmpty(r.bottom - 1))
        --r.bottom;
    // With no row left, every column would count as empty, so an empty result keeps its left and
    // right edges.
    if (r.top < r.bottom) {
        while (r.left < r.right && columnEmpty(r.left))
            ++r.left;
        while (r.right > r.left && columnEmpty(r.right - 1))
            --r.right;
    }
    return r;
}

CRect16 GetScreenRect()
{
    CRect16 r;
    GetScreenSizeCode(&r);
    return r;
}

void InvalidateModuleRect(const CRect16& rect)
{
    const CRect16 screen = GetScreenRect();
    // Moves the rectangle to the screen's own origin: with the screen's corner at (-80, -60) in
    // module coordinates, module point (0, 0) becomes (80, 60).
    const CRect16 r = rect.OffsetByNegative(CPoint16(screen.left, screen.top));
    InvalidateScreenRect(&r);
}

void FillSprite(int16_t sprite, int16_t colour, bool colourNumber)
{
    SpritePixels px(sprite);
    if (!px.IsValid())
        return;
    const uint8_t value =
        static_cast<uint8_t>(colourNumber ? ColorNumberToPaletteIndex(colour) : colour);
    std::memset(px.Bits(), value, size_t(px.ByteCount()));
}

void PaintSpriteRect(int16_t sprite, const CRect16& rect, int16_t colour, bool colourNumber)
{
    SpritePixels px(sprite);
    const CRect16 r = px.Clip(rect);
    const uint8_t value =
        static_cast<uint8_t>(colourNumber ? ColorNumberToPaletteIndex(colour) : colour);
    // Rows are filled one by one, since the bytes between one row's right edge and the next row's
    // left edge lie outside the rectangle.
    for (int y = r.top; y < r.bottom; ++y)
        std::memset(&px.At(r.left, y), value, size_t(r.right - r.left));
}

void OutlineSpriteRect(int16_t sprite, const CRect16& rect, int16_t colour, bool colourNumber)
{
    // An empty rectangle has to stop here: with left and right both 5, the left strip below would
    // still paint column 5.
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    const int16_t right = rect.right - 1;
    const int16_t bottom = rect.bottom - 1;
    // The four strips are taken from the uncut rectangle and clipped singly, so an edge outside
    // the sprite vanishes instead of being drawn along the sprite's border.
    PaintSpriteRect(sprite, CRect16(rect.left, rect.top, rect.right, rect.top + 1), colour,
                    colourNumber);
    PaintSpriteRect(sprite, CRect16(rect.left, bottom, rect.right, rect.bottom), colour,
                    colourNumber);
    PaintSpriteRect(sprite, CRect16(rect.left, rect.top, rect.left + 1, rect.bottom), colour,
                    colourNumber);
    PaintSpriteRect(sprite, CRect16(right, rect.top, rect.right, rect.bottom), colour,
                    colourNumber);
}

void CopySpriteRect(int16_t source, const CRect16& sourceArea, int16_t destination,
                    CPoint16 destinationTopLeft, int16_t mode, const uint8_t* colourMap)
{
    if (mode != 0 && mode != 1)
        return;
    SpritePixels from(source);
    SpritePixels to(destination);
    if (!from.IsValid() || !to.IsValid())
        return;
    const CRect16 area = from.Clip(sourceArea);
    for (int y = area.top; y < area.bottom; ++y) {
        // Distances run from the corner of the uncut source area, so clipping does not shift the
        // picture: with a source top of -3 and a destination y of 10, source row 0 lands in row
        // 13.
        const int dy = destinationTopLeft.y + (y - sourceArea.top);
        if (dy < 0 || dy >= to.Height())
            continue;
        for (int x = area.left; x < area.right; ++x) {
            const int dx = destinationTopLeft.x + (x - sourceArea.left);
            if (dx < 0 || dx >= to.Width())
                continue;
            const uint8_t v = from.At(x, y);
            // The test looks at the source value before the map is applied, so a non-zero pixel
            // that maps to 0 is still written.
            if (mode == 1 && v == 0)
                continue;
            to.At(dx, dy) = colourMap ? colourMap[v] : v;
        }
    }
}

bool SpritesEqual(int16_t a, int16_t b)
{
    SpritePixels pa(a);
    SpritePixels pb(b);
    if (pa.Width() != pb.Width() || pa.Height() != pb.Height())
        return false;
    // Rows are compared over the width only, which keeps differing padding bytes from making equal
    // pictures unequal.
    for (int y = 0; y < pa.Height(); ++y)
        if (std::memcmp(&pa.At(0, y), &pb.At(0, y), size_t(pa.Width())) != 0)
            return false;
    return true;
}

bool SameShape(int16_t sprite, const CRect16& area, CPoint16 offset)
{
    SpritePixels px(sprite);
    const CRect16 r = px.Clip(area);
    auto opaque = [&](int x, int y) {
        // The bounds are tested before the pixel is read because the shifted point may lie outside
        // the sprite. With offset (1, 0), a pixel in the last column matches only if it is clear.
        return x >= 0 && x < px.Width() && y >= 0 && y < px.Height() && px.At(x, y) != 0;
    };
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (opaque(x, y) != opaque(x + offset.x, y + offset.y))
                return false;
    return true;
}

void ShuffleRange(NArray<int16_t>& values, int32_t first, int32_t last)
{
    if (last == -2 || last >= values.GetCount())
        last = values.GetCount() - 1;
    if (first < 0)
        first = 0;
    for (int32_t i = first; i < last; ++i) {
        // Each place takes one of the elements not yet placed, its own included: with i 7 and last
        // 9 the draw is among 3, places 7 to 9.
        const int32_t j = i + RandomRange(static_cast<int16_t>(last - i + 1));
        const int16_t t = values.GetAt(i);
        values.GetAt(i) = values.GetAt(j);
        values.GetAt(j) = t;
    }
}

namespace {

// Between idle turns of a wait: keeps the processor free, and moves a test's
// clock on.
void RestAMoment()
{
    platform::GetClock().Sleep(1);
}

// The dissolve of both forms: each pass takes the bytes at k, k + n, ... and
// either clears them or copies the source's.
void Dissolve(int16_t source, int16_t destination, CPoint16 position, int16_t steps, int16_t delay)
{
    // A count below 1 would be refused as the grow-by of the array below.
    if (steps < 1)
        steps = 1;
    if (source >= 0) {
        int16_t sw = 0, sh = 0, dw = 0, dh = 0;
        GetSpriteSize(source, &sw, &sh);
        GetSpriteSize(destination, &dw, &dh);
        if (sw != dw || sh != dh)
            return;
    }
    CRect16 screen = GetSpriteRect(destination);
    screen.Offset(position);
    NArray<int16_t> order(steps, steps);
    for (int16_t i = 0; i < steps; ++i)
        order.GetAt(i) = i;
    ShuffleRange(order, 0, -2);
    for (int16_t step = 0; step < steps; ++step) {
        // A negative delay is raised to 0, as the cast to unsigned would turn it into a huge wait.
        Delay(static_cast<uint32_t>(delay < 0 ? 0 : delay));
        // The bits are taken afresh each pass: the wait may have run code that
        // moved or disposed of the sprites.
        SpritePixels to(destination);
        if (!to.IsValid())
            return;
        const int32_t total = to.ByteCount();
        if (source >= 0) {
            SpritePixels from(source);
            // The sizes matched at the start, but a source that changed during the wait ends the
            // dissolve part way, before any byte is read past its end.
            if (from.ByteCount() != total)
                return;
            // With 4 steps the starts 0 to 3 come in shuffled order, and start 2 takes bytes 2, 6,
            // 10 and so on, so after the last pass each byte has been handled exactly once.
            for (int32_t at = order.GetAt(step); at < total; at += steps)
                to.Bits()[at] = from.Bits()[at];
        } else {
            for (int32_t at = order.GetAt(step); at < total; at += steps)
                to.Bits()[at] = 0;
        }
        InvalidateModuleRect(screen);
    }
    // Earlier passes are followed by the next step's Delay; this gives the last invalidation an
    // idle turn as well.
    Delay(0);
}

} // namespace

void DissolveOut(int16_t sprite, CPoint16 position, int16_t steps, int16_t delay)
{
    // A negative source selects clearing and skips the size comparison.
    Dissolve(-1, sprite, position, steps, delay);
}

void DissolveCopy(int16_t source, int16_t destination, CPoint16 position, int16_t steps,
                  int16_t delay)
{
    Dissolve(source, destination, position, steps, delay);
}

namespace {

// Endless animations and those waiting for a signal never finish: only
// running ones are waited for.
bool AnimationsDone()
{
    return GetAnimStatus(kAllAnims) != 0;
}

bool SoundsDone()
{
    return IsSoundActive(-1) == 0;
}

// Runs idle turns of `ticks` until `done`; true when a press waits first.
template <class Done> bool WaitOrClick(uint32_t ticks, Done done, bool clickAborts = true)
{
    const uint32_t start = GetMilliseconds();
    for (;;) {
        Delay(ticks);
        RestAMoment();
        // At least one turn has run by now, even if the awaited thing was over from the start. A
        // press or close is looked at before done(), so the result is true when both hold.
        if ((clickAborts && GetMouseClick(0)) || CModalLoop::CloseWaiting())
            return true;
        if (done() || GetMilliseconds() - start >= kWaitLimitMs)
            return false;
    }
}

} // namespace

bool WaitAnimationsOrClick()
{
    return WaitOrClick(0, AnimationsDone);
}

bool WaitAnimationsAndSoundsOrClick()
{
    return WaitOrClick(0, [] { return AnimationsDone() && SoundsDone(); });
}

bool WaitSoundsOrClick()
{
    return WaitOrClick(1, SoundsDone);
}

bool WaitAnimationDone(CCorAnim* anim, bool clickAborts)
{
    if (!anim)
        return true;
    // The pointer is used again after every turn, so the animation must not be disposed of by code
    // that runs during the wait.
    return WaitOrClick(
        0, [anim] { return GetAnimStatus(anim) != 0; }, clickAborts);
}

int16_t LookupShortPair(const int16_t* table, size_t words, int16_t key)
{
    if (!table || words < 1 || table[0] < 0)
        return -1;
    // The stated count is cut to the pairs the block can hold: 6 words hold (6 - 1) / 2 = 2 pairs,
    // even if the count says 5.
    const size_t pairs = std::min(size_t(table[0]), (words - 1) / 2);
    for (size_t i = 0; i < pairs; ++i)
        if (table[1 + 2 * i] == key)
            return table[2 + 2 * i];
    return -1;
}

bool ShowPictureSequence(int16_t first, int16_t count, bool wait, bool waitForClick,
                         CCorAnim** anims)
{
    if (count < 0)
        count = 0;
    std::vector<CCorAnim*> own;
    if (!anims) {
        for (int16_t i = 0; i < count; ++i)
            own.push_back(NewAnim(0, 0, kNoSpriteId));
        // Taken only after the last push_back, since growth of the vector would move its elements.
        anims = own.data();
        // The wait is forced because these animations are disposed of before returning and would
        // otherwise be gone before they had played.
        wait = true;
    }
    for (int16_t i = 0; i < count; ++i)
        AnimLoadScript(anims[i], int16_t(first + i));
    bool clicked = false;
    if (wait) {
        if (waitForClick) {
            // This also becomes true when a close ends the wait.
            clicked = WaitAnimationsOrClick();
        } else {
            // The same wait without the press test: a close still ends it, but the result stays
            // false.
            const uint32_t start = GetMilliseconds();
            do {
                Delay(0);
                RestAMoment();
            } while (!AnimationsDone() && !CModalLoop::CloseWaiting() &&
                     GetMilliseconds() - start < kWaitLimitMs);
        }
    }
    // For a caller's array this list is empty, so those animations stay alive and remain the
    // caller's to dispose of.
    for (CCorAnim* anim : own)
        DisposeAnim(anim);
    return clicked;
}
