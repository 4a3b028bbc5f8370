/*
 * Answers the flat calls for the cursor, the mouse and presses on animations, mostly by passing
 * them to the application object. The application holds the arrow and watch cursors and the busy
 * state; the calls here choose which cursor shows and replace the two from sprites. Mouse
 * positions are converted to module coordinates when there is an application object. An engaged
 * scanner takes the mouse's place in GetMouse and in the animation presses, which otherwise start
 * from the last recorded click. Most calls do nothing or return zero when there is no application
 * object.
 */
#include "engine/runtime/FlatApiShared.h"
#include "engine/runtime/ScreenApi.h"

#include "engine/media/CChunkList.h"
#include "engine/media/CCorAnim.h"
#include "engine/media/CCorIcon.h"
#include "engine/media/CCorPalette.h"
#include "engine/media/CCorStatic.h"
#include "engine/media/COffScreen.h"
#include "engine/media/CPcxFile.h"
#include "engine/media/CSoundMgr.h"
#include "engine/media/CSpot.h"
#include "engine/media/CSprite.h"
#include "engine/media/CSpriteCache.h"
#include "engine/media/SoundApi.h"
#include "engine/runtime/CScanMgr.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreApp.h"
#include "engine/runtime/ModalLoop.h"
#include "platform/byteorder.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/events.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace flatapi;

// --- cursors and mouse ---------------------------------------------------------

void SetArrowCursor()
{
    // With no application object the handle is null, and the stock arrow is passed along for that
    // case.
    ShowCursorHandle(App() ? App()->GetArrowCursor() : nullptr, platform::StockCursor::Arrow);
}

void SetCustomCursor(int16_t id)
{
    if (App())
        App()->SetCustomCursor(id);
}

void SetWatchCursor()
{
    ShowCursorHandle(App() ? App()->GetWatchCursor() : nullptr, platform::StockCursor::Wait);
}

// Each call is to be matched by StopWatchCursor, since both change the same busy count. The watch
// is shown only if the application then reports itself busy.
void StartWatchCursor()
{
    if (!App())
        return;
    App()->ChangeBusyCount(1);
    if (App()->IsBusy())
        SetWatchCursor();
}

// Input queued during the wait is dropped at every stop, nested ones too, but the arrow returns
// only once the application is no longer busy.
void StopWatchCursor()
{
    if (!App())
        return;
    App()->ChangeBusyCount(0);
    FlushEvents(0xFFFF);
    if (!App()->IsBusy())
        SetArrowCursor();
}

void HideMouseCursor()
{
    if (platform::CursorDevice* device = Cursors())
        device->Show(false);
}

void ShowMouseCursor()
{
    if (platform::CursorDevice* device = Cursors())
        device->Show(true);
}

namespace {

// A 32 x 32 cursor of the sprite's top-left pixels; colour 0 and the part
// past a smaller sprite are transparent.
bool BuildCursor(int16_t curId, platform::ColorCursorImage& image)
{
    // Not checked for null here; SetMouseCursorSprite makes sure of the application object before
    // this is reached.
    CCoreApp* app = App();
    const int16_t absolute = app->ResolveResourceId(curId, kResTypeCursor);
    CResMgr* manager = app->GetResMgr(absolute);
    if (!manager || !manager->IsOpen())
        return false;
    CResDirEntry* entry = manager->FindItem(kResTypeCursor, uint32_t(absolute));
    // The item starts with three 16-bit little-endian values: the sprite's id, then the hot spot's
    // x and y. A shorter item is refused.
    uint8_t item[6];
    if (!entry || entry->size < sizeof item || !manager->ReadAt(item, entry, sizeof item, 0))
        return false;
    const auto spriteId = static_cast<int16_t>(platform::LoadU16LE(item));
    CSprite* sprite = Sprite(spriteId);
    if (!sprite || !sprite->GetBits())
        return false;
    image = platform::ColorCursorImage();
    image.hotX = static_cast<int16_t>(platform::LoadU16LE(item + 2));
    image.hotY = static_cast<int16_t>(platform::LoadU16LE(item + 4));
    // A set mask bit means transparent. All start set, and the loop clears one for each pixel with
    // a colour, so whatever a small sprite does not cover stays transparent.
    std::memset(image.mask, 0xFF, sizeof image.mask);
    const platform::PaletteEntry* palette =
        app->GetPalette() ? app->GetPalette()->GetPalId().GetEntries() : nullptr;
    const int side = platform::ColorCursorImage::kSide;
    for (int y = 0; y < std::min(side, sprite->GetHeight()); ++y) {
        // Rows are stepped by the sprite's row bytes, not its width, as the two can differ.
        const uint8_t* row = sprite->GetBits() + size_t(y) * sprite->GetRowBytes();
        for (int x = 0; x < std::min(side, sprite->GetWidth()); ++x) {
            const uint8_t index = row[x];
            if (index == 0)
                continue;
            // Each mask row is 4 bytes, leftmost pixel in the highest bit. For x 10, y 2 this is
            // byte 9, where 0x80 >> 2 clears bit 0x20.
            image.mask[y * 4 + x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
            // Red goes in the high byte, the reverse of COLORREF: red 1, green 2, blue 3 give
            // 0x010203. Without a palette the shape is still cut out, but no colours are filled
            // in.
            if (palette)
                image.pixels[y * side + x] = (uint32_t(palette[index].red) << 16) |
                                             (uint32_t(palette[index].green) << 8) |
                                             palette[index].blue;
        }
    }
    return true;
}

// Swaps the arrow or the watch for one built from a cursor resource; id 0 goes back to the stock
// cursor. The application keeps the handle, and the one it replaces is destroyed here. If the new
// cursor cannot be made, the old one stays in use.
void ReplaceCursor(int16_t id, bool watch)
{
    CCoreApp* app = App();
    platform::CursorDevice* device = Cursors();
    HCURSOR old = watch ? app->GetWatchCursor() : app->GetArrowCursor();
    if (id == 0) {
        if (!old)
            return;
        // The stock cursor is put up before the custom one is destroyed, and only if that one is
        // in use now: the arrow while idle, the watch while busy.
        if (!watch && !app->IsBusy())
            ShowCursorHandle(nullptr, platform::StockCursor::Arrow);
        if (watch && app->IsBusy())
            ShowCursorHandle(nullptr, platform::StockCursor::Wait);
        if (device)
            device->Destroy(old);
        watch ? app->SetWatchCursorHandle(nullptr) : app->SetArrowCursorHandle(nullptr);
        return;
    }
    platform::ColorCursorImage image;
    if (!device || !BuildCursor(id, image))
        return;
    HCURSOR made = device->CreateColorCursor(image);
    if (!made)
        return;
    watch ? app->SetWatchCursorHandle(made) : app->SetArrowCursorHandle(made);
    if (old)
        device->Destroy(old);
    // Shown at once only when its kind is the one in use: the watch while busy, the arrow while
    // not. Otherwise just the handle is stored.
    if (watch == (app->IsBusy() != 0))
        device->Set(made);
}

} // namespace

// Has an effect only under the new shell. An id of 0 for either cursor restores the stock one.
void SetMouseCursorSprite(int16_t arrowId, int16_t watchId)
{
    CCoreApp* app = App();
    if (!app || !app->IsNewShell())
        return;
    ReplaceCursor(arrowId, false);
    ReplaceCursor(watchId, true);
}

namespace {

// While scanning is active the pointer functions answer with the highlighted
// item, and a press on a button is the switch press already made; while it
// has nothing to highlight the mouse works as without it.
CScanMgr* ActiveScanner()
{
    CCoreApp* app = App();
    CScanMgr* scanner = app ? app->GetScanMgr() : nullptr;
    return scanner && scanner->IsEngaged() ? scanner : nullptr;
}

} // namespace

// Either pointer may be null. Under an engaged scanner the result is 1, with the highlighted
// position or 0, 0 if nothing is highlighted; otherwise the result says whether the left button is
// down.
int16_t GetMouse(int16_t* h, int16_t* v)
{
    if (CScanMgr* scanner = ActiveScanner()) {
        CPoint32 at;
        const bool highlighted = scanner->GetCurrentPosition(at);
        if (h)
            *h = highlighted ? App()->ToModuleH(static_cast<int16_t>(at.x)) : int16_t{0};
        if (v)
            *v = highlighted ? App()->ToModuleV(static_cast<int16_t>(at.y)) : int16_t{0};
        return 1;
    }
    int32_t x = 0, y = 0;
    int16_t down = 0;
    if (platform::EventQueue* queue = platform::GetEventQueue()) {
        queue->GetCursorPos(x, y);
        // Only the 0x8000 bit, which means held down at this moment, is taken from the key state.
        down = (queue->GetAsyncKeyState(platform::VK_LBUTTON) & 0x8000) ? 1 : 0;
    }
    CCoreApp* app = App();
    // Without an application object the raw position is returned unconverted.
    if (h)
        *h = app ? app->ToModuleH(static_cast<int16_t>(x)) : static_cast<int16_t>(x);
    if (v)
        *v = app ? app->ToModuleV(static_cast<int16_t>(y)) : static_cast<int16_t>(y);
    return down;
}

int16_t GetMouseH()
{
    int16_t h = 0;
    GetMouse(&h, nullptr);
    return h;
}

int16_t GetMouseV()
{
    int16_t v = 0;
    GetMouse(nullptr, &v);
    return v;
}

int16_t IsMouseButtonDown()
{
    // Any non-zero key state counts here, and the scanner is not consulted, unlike in GetMouse.
    platform::EventQueue* queue = platform::GetEventQueue();
    return queue && queue->GetAsyncKeyState(platform::VK_LBUTTON) != 0 ? 1 : 0;
}

// The position of the last recorded click, not of the pointer now. Without an application object
// the outputs are left untouched.
void GetClickLocation(int16_t* h, int16_t* v)
{
    CCoreApp* app = App();
    if (!app)
        return;
    int16_t x = 0, y = 0;
    app->GetLastClickPos(&x, &y);
    if (h)
        *h = app->ToModuleH(x);
    if (v)
        *v = app->ToModuleV(y);
}

int16_t GetMouseClick(int16_t remove)
{
    using namespace platform;
    EventQueue* queue = GetEventQueue();
    if (!queue)
        return 0;
    const unsigned flags = PM_NOYIELD | (remove ? PM_REMOVE : PM_NOREMOVE);
    Message m;
    // Only the press decides the result. With remove set, this first peek takes a waiting release
    // out of the queue as well; with remove 0 both stay queued.
    queue->Peek(m, kViewWindow, WM_LBUTTONUP, WM_LBUTTONUP, flags);
    return queue->Peek(m, kViewWindow, WM_LBUTTONDOWN, WM_LBUTTONDOWN, flags) ? 1 : 0;
}

BOOL GetObjectUnderMouse(int16_t kinds, int32_t* kind, intptr_t* object)
{
    // The outputs are zeroed so that a caller who ignores the result finds no stale object.
    if (!App()) {
        if (kind)
            *kind = 0;
        if (object)
            *object = 0;
        return 0;
    }
    return App()->GetObjectUnderMouse(kinds, kind, object);
}

namespace {

// A press on the animation, drawn by `look(inside)`. Under an engaged
// scanner the switch press is already made, so the pressed look stays and
// the press counts; otherwise the press is tracked from the last click, when
// that click hit the animation.
template <typename Look> int16_t TrackAnimWithLook(CCoreApp& app, CCorAnim* anim, Look look)
{
    // Invalidated before and after the change, because the look may move the animation and both
    // the old and the new area need repainting.
    auto show = [&](bool inside) {
        anim->Invalidate();
        look(inside);
        anim->Invalidate();
        app.RefreshScreen();
    };
    if (ActiveScanner()) {
        show(true);
        return 1;
    }
    int16_t x = 0, y = 0;
    app.GetLastClickPos(&x, &y);
    // A last click that missed the animation is no press on it, so nothing is tracked or redrawn.
    if (!anim->HitTest(x, y, false))
        return 0;
    // The animation may go away while the press is tracked, so each callback checks that it is
    // still live before touching it.
    return TrackPress(anim, [&](bool inside) {
        if (Live(anim))
            show(inside);
    });
}

} // namespace

int16_t TrackAnimButton(CCorAnim* anim, int16_t insideId, int16_t outsideId)
{
    CCoreApp* app = App();
    if (!Live(anim) || !app)
        return 0;
    // Both ids are resolved once, before tracking starts, so the callbacks only switch between
    // ready values.
    const int32_t inside = app->ResolveResourceId(insideId, kResTypeSprite);
    const int32_t outside = app->ResolveResourceId(outsideId, kResTypeSprite);
    return TrackAnimWithLook(*app, anim, [&](bool in) { anim->SetSprite(in ? inside : outside); });
}

int16_t TrackAnimPress(CCorAnim* anim)
{
    CCoreApp* app = App();
    if (!Live(anim) || !app)
        return 0;
    // The pressed look is the same sprite moved up by the height of its clip: at rest y 100 with a
    // clip 40 high, it is drawn at y 60. The rest position is saved first so that leaving the
    // animation restores it.
    const DibPoint rest = anim->GetPosition();
    const DibRect clip = anim->GetClipRect();
    const DibPoint pressed{rest.x, rest.y - clip.Height()};
    return TrackAnimWithLook(*app, anim, [&](bool in) { anim->SetPosition(in ? pressed : rest); });
}

void MouseApiReserved()
{
}
