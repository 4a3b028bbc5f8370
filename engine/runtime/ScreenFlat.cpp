// The flat functions with which a module has the screen drawn, cleared,
// shaken and recoloured.

#include "engine/runtime/CoreApi.h"

#include "engine/media/CCorAnim.h"
#include "engine/media/CCorPalette.h"
#include "engine/media/CCorStatic.h"
#include "engine/media/CDirtyRectList.h"
#include "engine/media/COffScreen.h"
#include "engine/media/CSoundMgr.h"
#include "engine/media/CSpot.h"
#include "engine/runtime/CDrag.h"
#include "engine/runtime/CoreApp.h"
#include "platform/clock.h"
#include "platform/display.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

// Brings the screen up to date in two steps: the animations are run first, then the dirty
// rectangles are drawn through the view's device context. Nothing happens while the module is
// being left, and during module init only the drawing step remains.
void UpdateScreen(int16_t transition)
{
    CCoreApp* app = g_CoreApp;
    if (!app || app->IsLeavingModule())
        return;
    // Inside the drag's position callback the drag steps the animations
    // itself.
    if (!app->IsInModuleInit() && !gInDragCallback && app->GetAnimList())
        app->GetAnimList()->RunUntilDone();
    // The dirty list is read after the animations have run, so that what they changed is drawn in
    // this same call.
    CDirtyRectList* dirty = app->GetDirtyRects();
    if (!dirty || dirty->IsEmpty())
        return;
    // Values 0 to 5 and 7 to 10 are passed on to DrawScreen; others, such as 6 or 11, draw as 0.
    const bool composed =
        (transition >= 0 && transition <= 5) || (transition >= 7 && transition <= 10);
    void* dc = app->GetViewDC();
    app->DrawScreen(dc, dirty, composed ? transition : 0);
    app->ReleaseViewDC(dc);
}

// The rectangle is taken as it stands, only widened from 16 bits, with no conversion from module
// to screen coordinates.
void InvalidateScreenRect(const CRect16* rect)
{
    if (!g_CoreApp || !rect)
        return;
    const DibRect wide{rect->left, rect->top, rect->right, rect->bottom};
    g_CoreApp->InvalidateRect(&wide);
}

void SetScreenPalette(int16_t paletteId)
{
    CCoreApp* app = g_CoreApp;
    if (!app)
        return;
    app->SetBackgroundPaletteId(app->ResolveResourceId(paletteId, kResTypePalette));
    // UpdateScreen returns early when nothing is dirty, so one pixel in the corner is invalidated
    // to get a redraw for the new palette.
    const DibRect corner{0, 0, 1, 1};
    app->InvalidateRect(&corner);
}

void ClearScreen()
{
    CCoreApp* app = g_CoreApp;
    COffScreen* background = app ? app->GetBackgroundPage() : nullptr;
    if (!background || !background->IsValid())
        return;
    // A failed colour search answers a negative number, which would wrap in the cast to a byte;
    // index 0 is used then.
    const int white = app->FindNearestColor(0x00FFFFFF, 10, 245);
    background->Fill(static_cast<uint8_t>(white < 0 ? 0 : white));
    if (app->GetStatics())
        app->GetStatics()->DrawAll(*background, true);
    // The highlights go on last, over the fill and the statics, with the whole screen as their
    // dirty area.
    if (app->AreSpotsVisible() && app->GetSpotList()) {
        int width = 0, height = 0;
        app->GetScreenSize(&width, &height);
        CDirtyRectList whole;
        const DibRect screen{0, 0, width, height};
        whole.AddRect(&screen);
        app->GetSpotList()->DrawHighlights(*background, whole);
    }
    app->ValidateRect(nullptr);
}

namespace {

// Shows the work page moved down (dy > 0) or up (dy < 0), with the strip it
// uncovers in black, as a window moved on a dark frame would look.
void ShowWorkPageShifted(platform::Display& display, const COffScreen& page, int dy, uint8_t black)
{
    const int width = page.GetWidth();
    const int height = page.GetHeight();
    // The shift is capped at the page height, so the part still shown never gets a negative
    // height. With height 480 and dy 10, rows 0 to 469 appear from row 10 and the strip covers
    // rows 0 to 9; with dy -10, rows 10 to 479 appear from row 0 and the strip covers rows 470 to
    // 479.
    const int shift = std::min(std::abs(dy), height);
    platform::IndexedPixels pixels;
    pixels.top = page.GetRowPtr(0);
    pixels.width = width;
    pixels.height = height;
    pixels.stride = page.RowStep();
    if (dy >= 0)
        display.Present(pixels, 0, 0, width, height - shift, 0, shift);
    else
        display.Present(pixels, 0, shift, width, height - shift, 0, 0);
    if (shift == 0)
        return;
    std::vector<uint8_t> strip(static_cast<size_t>(width) * shift, black);
    platform::IndexedPixels dark{strip.data(), width, shift, width};
    display.Present(dark, 0, 0, width, shift, 0, dy >= 0 ? 0 : height - shift);
}

void WaitTicks(uint32_t ticks)
{
    // The wait runs no idle turn: the screen must hold still between moves.
    const uint32_t start = TickCount();
    while (TickCount() - start < ticks)
        platform::GetClock().Sleep(1);
}

} // namespace

// Each round shows the page lowered, raised and back in place, with a wait after each, so a delay
// of 2 makes a round last at least 6 ticks. The call blocks until all rounds are over. The work
// page itself is not changed, and the last picture shown is the unshifted one.
void ShakeScreen(int16_t count, int16_t down, int16_t up, int16_t delay)
{
    CCoreApp* app = g_CoreApp;
    platform::Display* display = platform::GetDisplay();
    COffScreen* page = app ? app->GetWorkPage() : nullptr;
    if (!display || !page || !page->IsValid())
        return;
    const uint8_t black = app->GetBlackIndex();
    // A negative delay counts as none; cast directly it would become a huge unsigned wait.
    const uint32_t wait = delay > 0 ? static_cast<uint32_t>(delay) : 0;
    for (int i = 0; i < count; ++i) {
        ShowWorkPageShifted(*display, *page, down, black);
        WaitTicks(wait);
        ShowWorkPageShifted(*display, *page, -up, black);
        WaitTicks(wait);
        ShowWorkPageShifted(*display, *page, 0, black);
        WaitTicks(wait);
    }
}

void SaveWorkPage()
{
    if (g_CoreApp)
        g_CoreApp->SaveWorkPage();
}

void FreeWorkPage()
{
    if (g_CoreApp)
        g_CoreApp->FreeWorkPage();
}

void CCoreApp::SetSoundActive(BOOL active)
{
    if (m_SoundMgr)
        m_SoundMgr->ShareDevice(active ? 1 : 0);
}

void CCoreApp::FadeScreenToBlack(int ticks)
{
    if (m_pPalette)
        m_pPalette->FadeOut(ticks, 0);
}
