/*
 * Gives module code a flat set of functions over the application object: cursors, mouse, module
 * switching, statics, animations, sprites, spots and sounds played with cues. The usual path is to
 * fetch the application through App(), resolve a module-relative id to an absolute one, turn
 * module coordinates into screen ones and forward the call to the owning list or cache. Animations
 * are held by pointer and checked against the live list, while sprites, statics and spots are
 * looked up again by id. Press tracking, WaitAnimDone and PlaySoundsWithCues block in a
 * CModalLoop, so other code can run before they return.
 */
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

namespace {

// The wait, in ticks, that the frame and move builders put after what they add. It is read when an
// instruction is added, so changing it affects later additions to any animation but not waits
// already in a script.
int16_t g_frameDelay = 2;

CCoreApp* App()
{
    return g_CoreApp;
}

// Takes a module-relative id. Callers pass load as false when the sprite must already be in the
// cache, such as one they have just made there. A non-null answer also means that the application
// and its cache exist.
CSprite* Sprite(int16_t id, bool load = true)
{
    CCoreApp* app = App();
    if (!app || !app->GetSpriteCache())
        return nullptr;
    return app->GetSpriteCache()->Get(app->ResolveResourceId(id, kResTypeSprite), load);
}

platform::CursorDevice* Cursors()
{
    return platform::GetCursorDevice();
}

// A null handle falls back to the device's stock cursor, so callers can pass the application's
// handle without testing whether a custom one is set.
void ShowCursorHandle(HCURSOR cursor, platform::StockCursor stock)
{
    if (platform::CursorDevice* device = Cursors())
        device->Set(cursor ? cursor : device->Stock(stock));
}

// Static ids are the slot index plus one, which leaves 0 free to mean none: id 3 is slot 2.
// Callers rely on a non-null answer to use App() without testing it again.
CCorStatic* StaticById(int16_t staticId)
{
    CCoreApp* app = App();
    if (!app || !app->GetStatics() || staticId < 1)
        return nullptr;
    return app->GetStatics()->GetAt(staticId - 1);
}

// Membership in the animation list decides, so a pointer whose animation has left the list is
// refused along with null and the kAllAnims marker. True also guarantees that App() and its
// animation list are non-null, which callers depend on.
bool Live(CCorAnim* anim)
{
    CCoreApp* app = App();
    return anim && anim != kAllAnims && app && app->GetAnimList() &&
           app->GetAnimList()->Contains(anim);
}

// Resolves the module-relative id before searching. As with StaticById, a non-null spot proves
// that App() and the spot list exist.
CSpot* SpotById(int16_t spotId)
{
    CCoreApp* app = App();
    if (!app || !app->GetSpotList())
        return nullptr;
    return app->GetSpotList()->FindById(app->ResolveResourceId(spotId, kResTypeSpot));
}

// The press-tracking loop: calls show(inside) whenever the pointer enters or
// leaves the animation, and answers whether the button came up inside.
template <typename Show> int16_t TrackPress(CCorAnim* anim, Show show)
{
    using namespace platform;
    CCoreApp* app = App();
    EventQueue* queue = GetEventQueue();
    if (!app || !queue)
        return 0;
    // Capture keeps mouse messages coming to the view while the pointer is outside it; without it
    // a release out there could be missed. Both ways out of the loop release it again.
    if (CursorDevice* device = Cursors())
        device->SetCapture(kViewWindow);
    // Callers have already hit-tested the click, so tracking starts inside and the pressed look is
    // shown before the first message arrives.
    bool inside = true;
    show(true);
    int16_t result = 0;
    CModalLoop loop(CModalLoop::kStepAnimations | CModalLoop::kEndOnClose);
    Message m;
    while (loop.NextMessage(m)) {
        if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP) {
            const int16_t x = PointParamX(m.lParam), y = PointParamY(m.lParam);
            // Messages dispatched here and animation steps may dispose of the animation, so it is
            // checked again before HitTest. One that is gone counts as outside.
            const bool now = Live(anim) && anim->HitTest(x, y, false);
            if (m.message == WM_LBUTTONUP) {
                if (CursorDevice* device = Cursors())
                    device->ReleaseCapture();
                result = now ? 1 : 0;
                // The look is redrawn only if the release changed the state. After a release
                // inside, the pressed look therefore stays on the screen, and putting the resting
                // one back is up to the caller.
                if (now != inside)
                    show(now);
                return result;
            }
            if (now != inside) {
                inside = now;
                show(now);
            }
        } else {
            queue->Dispatch(m);
        }
        // When the animation disappears during the press, the loop ends with result still 0, the
        // same answer as a release outside.
        if (!Live(anim))
            break;
    }
    if (CursorDevice* device = Cursors())
        device->ReleaseCapture();
    return result;
}

} // namespace

// --- cursors and mouse ---------------------------------------------------------

void SetArrowCursor()
{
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

void StartWatchCursor()
{
    if (!App())
        return;
    App()->ChangeBusyCount(1);
    if (App()->IsBusy())
        SetWatchCursor();
}

// The cursor follows IsBusy() after the count has changed, not the call itself, so the arrow does
// not come back while an outer busy period is still in force.
void StopWatchCursor()
{
    if (!App())
        return;
    App()->ChangeBusyCount(0);
    // The flush happens on each stop, nested or not, and comes before the arrow is shown.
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
    CCoreApp* app = App();
    const int16_t absolute = app->ResolveResourceId(curId, kResTypeCursor);
    // The resource manager is chosen by the absolute id, so the id has to be resolved first.
    CResMgr* manager = app->GetResMgr(absolute);
    if (!manager || !manager->IsOpen())
        return false;
    CResDirEntry* entry = manager->FindItem(kResTypeCursor, uint32_t(absolute));
    // The item begins with three little-endian 16-bit words: sprite id, hot spot x and hot spot y.
    // An entry shorter than these six bytes is refused.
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
    // A set mask bit means transparent. Starting with all bits set leaves the area past a small
    // sprite see-through, and the loop below clears one bit for each opaque pixel.
    std::memset(image.mask, 0xFF, sizeof image.mask);
    const platform::PaletteEntry* palette =
        app->GetPalette() ? app->GetPalette()->GetPalId().GetEntries() : nullptr;
    const int side = platform::ColorCursorImage::kSide;
    for (int y = 0; y < std::min(side, sprite->GetHeight()); ++y) {
        const uint8_t* row = sprite->GetBits() + size_t(y) * sprite->GetRowBytes();
        for (int x = 0; x < std::min(side, sprite->GetWidth()); ++x) {
            const uint8_t index = row[x];
            if (index == 0)
                continue;
            // A mask row is 32 bits, or 4 bytes, with the leftmost pixel in the top bit. For x =
            // 10, y = 3 the byte is 3 * 4 + 1 = 13 and the bit cleared is 0x80 >> 2 = 0x20.
            image.mask[y * 4 + x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
            // Pixels are packed as 0x00RRGGBB, so red 255, green 128, blue 0 gives 0xFF8000.
            // Without a palette the shape is still cut out of the mask, but the pixels keep their
            // initial value.
            if (palette)
                image.pixels[y * side + x] = (uint32_t(palette[index].red) << 16) |
                                             (uint32_t(palette[index].green) << 8) |
                                             palette[index].blue;
        }
    }
    return true;
}

// Changes either the arrow or the watch cursor; id 0 removes the custom one. The application must
// exist, which SetMouseCursorSprite checks beforehand.
void ReplaceCursor(int16_t id, bool watch)
{
    CCoreApp* app = App();
    platform::CursorDevice* device = Cursors();
    HCURSOR old = watch ? app->GetWatchCursor() : app->GetArrowCursor();
    if (id == 0) {
        if (!old)
            return;
        // If the cursor being removed is the kind now in use, arrow when idle or watch when busy,
        // the stock one is put up before the handle is destroyed.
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
    // The application's handle is not touched until the new cursor exists, so a missing resource
    // or a failed creation leaves the old cursor working.
    HCURSOR made = device->CreateColorCursor(image);
    if (!made)
        return;
    watch ? app->SetWatchCursorHandle(made) : app->SetArrowCursorHandle(made);
    if (old)
        device->Destroy(old);
    // The new cursor is shown at once only if its kind is the one in use: the watch while busy,
    // the arrow while idle. Otherwise it waits for the next change of state.
    if (watch == (app->IsBusy() != 0))
        device->Set(made);
}

} // namespace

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
// item, and a press on a button is the switch press already made.
CScanMgr* ActiveScanner()
{
    CCoreApp* app = App();
    CScanMgr* scanner = app ? app->GetScanMgr() : nullptr;
    return scanner && scanner->IsActive() ? scanner : nullptr;
}

} // namespace

// Returns 1 while the button is down and fills in module coordinates; either pointer may be null.
// With an active scanner the button always counts as down, and the position is 0, 0 when no item
// is highlighted.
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
        // The top bit says that the button is down at this moment. The other bits are masked off,
        // since the low one can report an earlier press.
        down = (queue->GetAsyncKeyState(platform::VK_LBUTTON) & 0x8000) ? 1 : 0;
    }
    CCoreApp* app = App();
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
    platform::EventQueue* queue = platform::GetEventQueue();
    return queue && queue->GetAsyncKeyState(platform::VK_LBUTTON) != 0 ? 1 : 0;
}

// Gives the place of the last recorded click, not the pointer's present position. Without an
// application the outputs are left as they were.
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
    // The result of this first peek is dropped on purpose: with remove set it takes a button-up
    // out of the queue, so that none is left behind. Only the button-down peek below decides the
    // answer, and with remove at 0 both messages stay queued.
    queue->Peek(m, kViewWindow, WM_LBUTTONUP, WM_LBUTTONUP, flags);
    return queue->Peek(m, kViewWindow, WM_LBUTTONDOWN, WM_LBUTTONDOWN, flags) ? 1 : 0;
}

BOOL GetObjectUnderMouse(int16_t kinds, int32_t* kind, intptr_t* object)
{
    if (!App()) {
        if (kind)
            *kind = 0;
        if (object)
            *object = 0;
        return 0;
    }
    return App()->GetObjectUnderMouse(kinds, kind, object);
}

// Returns 1 if the button is released over the animation. Tracking begins only if the last click
// hit it; with an active scanner the inside sprite is shown and the press counts as complete.
int16_t TrackAnimButton(CCorAnim* anim, int16_t insideId, int16_t outsideId)
{
    CCoreApp* app = App();
    if (!Live(anim) || !app)
        return 0;
    const int32_t inside = app->ResolveResourceId(insideId, kResTypeSprite);
    const int32_t outside = app->ResolveResourceId(outsideId, kResTypeSprite);
    if (ActiveScanner()) {
        // Invalidating on both sides of the change marks the area of the old sprite and then that
        // of the new one. With only the second call, parts of a larger old sprite could remain on
        // the screen.
        anim->Invalidate();
        anim->SetSprite(inside);
        anim->Invalidate();
        app->RefreshScreen();
        return 1;
    }
    int16_t x = 0, y = 0;
    app->GetLastClickPos(&x, &y);
    if (!anim->HitTest(x, y, false))
        return 0;
    // TrackPress may call show after the animation has gone, because a dead one counts as outside,
    // so the callback has to check for itself.
    return TrackPress(anim, [&](bool in) {
        if (!Live(anim))
            return;
        anim->Invalidate();
        anim->SetSprite(in ? inside : outside);
        anim->Invalidate();
        app->RefreshScreen();
    });
}

// Works like TrackAnimButton but moves the animation instead of changing its sprite. It expects a
// sprite with the pressed picture directly below the resting one and a clip rectangle that shows
// one of them at a time.
int16_t TrackAnimPress(CCorAnim* anim)
{
    CCoreApp* app = App();
    if (!Live(anim) || !app)
        return 0;
    const DibPoint rest = anim->GetPosition();
    const DibRect clip = anim->GetClipRect();
    // Moving up by the clip height brings the lower picture into the window. With rest.y at 100
    // and a clip 40 high, pressed.y is 60, and the clip shows what lies 40 rows further down in
    // the sprite.
    const DibPoint pressed{rest.x, rest.y - clip.Height()};
    if (ActiveScanner()) {
        anim->Invalidate();
        anim->SetPosition(pressed);
        anim->Invalidate();
        app->RefreshScreen();
        return 1;
    }
    int16_t x = 0, y = 0;
    app->GetLastClickPos(&x, &y);
    if (!anim->HitTest(x, y, false))
        return 0;
    return TrackPress(anim, [&](bool in) {
        if (!Live(anim))
            return;
        anim->Invalidate();
        anim->SetPosition(in ? pressed : rest);
        anim->Invalidate();
        app->RefreshScreen();
    });
}

void MouseApiReserved()
{
}

// --- module switching --------------------------------------------------------------

void RestartModule()
{
    if (!App())
        return;
    // The number is read before leaving, while the module to be restarted is still the current
    // one.
    const int module = App()->GetCurrentModule();
    App()->LeaveModule(1);
    App()->EnterModule(module, 1);
}

// The current module is suspended rather than left, so that PopModule can resume it later.
void PushModule(int16_t module)
{
    if (!App())
        return;
    App()->SuspendModule();
    App()->EnterModule(module, 1);
}

// Does nothing unless a module is suspended, so the running module is never left without one to go
// back to.
void PopModule()
{
    if (!App() || !App()->HasSuspendedModule())
        return;
    App()->LeaveModule(1);
    App()->ResumeModule();
}

BOOL IsModulePushed()
{
    return App() && App()->HasSuspendedModule() ? 1 : 0;
}

namespace {

void SetIconShown(CCorIcon* icon, int16_t shown)
{
    if (icon)
        icon->SetVisible(shown != 0);
}

} // namespace

void SetControlBarIconState(int16_t shown)
{
    if (App())
        SetIconShown(App()->GetControlBarIcon(), shown);
}

void SetControlBarIcon2State(int16_t shown)
{
    if (App())
        SetIconShown(App()->GetControlBarIcon2(), shown);
}

void SetControlBarIcon3State(int16_t shown)
{
    if (App())
        SetIconShown(App()->GetControlBarIcon3(), shown);
}

void ModuleApiReserved1()
{
}

void ModuleApiReserved2()
{
}

// --- static pictures -------------------------------------------------------------------

int16_t NewStatic(int16_t pictureId, int16_t x, int16_t y, int16_t flags)
{
    CCoreApp* app = App();
    if (!app || !app->GetStatics())
        return 0;
    const int16_t id = app->ResolveResourceId(pictureId, kResTypeSprite);
    const int32_t slot = app->GetStatics()->Add(
        app->GetBackgroundPage(), {app->ToScreenH(x), app->ToScreenV(y)}, id, flags != 0, true);
    // Slot 0 becomes id 1, the numbering that StaticById undoes.
    return static_cast<int16_t>(slot + 1);
}

void DeleteStatic(int16_t staticId)
{
    CCoreApp* app = App();
    if (app && app->GetStatics() && staticId > 0)
        app->GetStatics()->Remove(staticId - 1, app->GetBackgroundPage());
}

void ClearStatics()
{
    CCoreApp* app = App();
    if (!app || !app->GetStatics())
        return;
    app->GetStatics()->DeleteAll();
    // Statics are drawn into the background page itself, so emptying the list does not take their
    // pixels away. Setting the same background again does. The stored id is already absolute and
    // goes straight to the application, not through the free SetBackground.
    app->SetBackground(app->GetBackgroundId());
}

int16_t GetStaticId(const CCorStatic* item)
{
    return item ? static_cast<int16_t>(item->GetScanId() + 1) : 0;
}

int16_t GetStaticH(int16_t staticId)
{
    CCorStatic* item = StaticById(staticId);
    return item ? App()->ToModuleH(static_cast<int16_t>(item->GetPosition().x)) : 0;
}

int16_t GetStaticV(int16_t staticId)
{
    CCorStatic* item = StaticById(staticId);
    return item ? App()->ToModuleV(static_cast<int16_t>(item->GetPosition().y)) : 0;
}

void GetStaticLocation(int16_t staticId, int16_t* h, int16_t* v)
{
    if (!StaticById(staticId))
        return;
    if (h)
        *h = GetStaticH(staticId);
    if (v)
        *v = GetStaticV(staticId);
}

int16_t FindStaticInRect(const CRect16* rect)
{
    CCoreApp* app = App();
    if (!app || !app->GetStatics() || !rect)
        return 0;
    const DibRect r{rect->left, rect->top, rect->right, rect->bottom};
    return static_cast<int16_t>(app->GetStatics()->FindMostOverlapped(r) + 1);
}

int16_t CountStatics()
{
    CCoreApp* app = App();
    return app && app->GetStatics() ? static_cast<int16_t>(app->GetStatics()->Count()) : 0;
}

// Here n is a place in the list's order, counted from 1, and not a static id. The outputs are
// written only when the function returns 1, and each of them may be null.
int16_t GetNthStatic(int16_t n, int16_t* pictureId, int16_t* h, int16_t* v)
{
    CCoreApp* app = App();
    if (!app || !app->GetStatics() || n < 1)
        return 0;
    CCorStaticAry* statics = app->GetStatics();
    int32_t i = statics->GetHeadIndex();
    // For n = 3 the walk takes two steps from the head. When n is past the end it stops at kNone,
    // and the null test after GetAt turns that into 0.
    for (int k = 1; k < n && i != CIndexedList::kNone; ++k)
        i = statics->GetNextIndex(i);
    CCorStatic* item = statics->GetAt(i);
    if (!item)
        return 0;
    if (pictureId)
        *pictureId =
            app->ResolveResourceId(static_cast<int16_t>(item->GetSpriteId()), kResTypeSprite);
    if (h)
        *h = app->ToModuleH(static_cast<int16_t>(item->GetPosition().x));
    if (v)
        *v = app->ToModuleV(static_cast<int16_t>(item->GetPosition().y));
    return 1;
}

void SetStaticColorRemap(int16_t staticId, const uint8_t* pairs)
{
    if (CCorStatic* item = StaticById(staticId))
        item->SetColorRemap(pairs);
}

// --- animation objects -------------------------------------------------------------

CCorAnim* NewAnim(int16_t h, int16_t v, int16_t spriteId)
{
    CCoreApp* app = App();
    if (!app || !app->GetAnimList())
        return nullptr;
    CCorAnim* anim = app->GetAnimList()->NewAnim(app->ResolveResourceId(spriteId, kResTypeSprite),
                                                 {app->ToScreenH(h), app->ToScreenV(v)});
    // Marks the new animation's area for drawing, so that the next refresh shows it.
    anim->Invalidate();
    return anim;
}

void DisposeAnim(CCorAnim* anim)
{
    if (!Live(anim))
        return;
    // The scanner's items for this animation go first; otherwise the scanner could still refer to
    // it after it has been deleted.
    if (CScanMgr* scanner = App()->GetScanMgr())
        scanner->RemoveAnimItems(anim);
    App()->GetAnimList()->DeleteAnim(anim);
}

void DisposeAllAnims()
{
    if (App() && App()->GetAnimList())
        App()->GetAnimList()->DestroyAll();
}

void AnimAddInstruction(CCorAnim* anim, int16_t opcode, uint32_t argument)
{
    if (Live(anim))
        anim->AddInstruction(opcode, argument);
}

void AnimAddInstructions(CCorAnim* anim, const uint8_t* records, size_t count)
{
    if (!Live(anim))
        return;
    anim->AddInstructions(records, count);
    // A script ending in a wait gets a closing no-op, the same pair that AddWait produces. Only
    // the last record is looked at, so waits inside the block must bring whatever has to follow
    // them.
    const CAnimInstr* last = anim->GetLastInstruction();
    if (last && last->opcode == kAnimWait)
        anim->AddInstruction(kAnimNop, 0);
}

void AnimLoadScript(CCorAnim* anim, int16_t scriptId)
{
    if (Live(anim))
        anim->LoadScript(App()->ResolveResourceId(scriptId, kResTypeAnimScript));
}

namespace {

// Each wait is followed by a no-op. The cast through uint16_t keeps the upper half of the argument
// clear: a count of -1 is stored as 0x0000FFFF, not 0xFFFFFFFF.
void AddWait(CCorAnim* anim, int16_t ticks)
{
    anim->AddInstruction(kAnimWait, static_cast<uint32_t>(static_cast<uint16_t>(ticks)));
    anim->AddInstruction(kAnimNop, 0);
}

// Puts two signed 16-bit values into one argument, the first in the low half. The pair 5, -2
// becomes 0xFFFE0005; without the cast of low, a negative value would spread its sign over the
// high half.
uint32_t PackPoint(int16_t low, int16_t high)
{
    return (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16) | static_cast<uint16_t>(low);
}

// Widens with the sign, unlike PackPoint, so -1 becomes 0xFFFFFFFF and is still negative when read
// back as a 32-bit number.
uint32_t Id(int16_t id)
{
    return static_cast<uint32_t>(static_cast<int32_t>(id));
}

} // namespace

// One call adds three instructions: set the sprite, wait for the current frame delay, and the
// no-op that follows a wait.
void AnimAddFrame(CCorAnim* anim, int16_t spriteId)
{
    if (!Live(anim))
        return;
    anim->AddInstruction(kAnimSetSprite, Id(spriteId));
    AddWait(anim, g_frameDelay);
}

// Adds no wait, so whatever is appended next sets the timing. PlaySoundsWithCues uses it this way,
// with the sounds' cues as the clock.
void AnimAddSetSprite(CCorAnim* anim, int16_t spriteId)
{
    if (Live(anim))
        anim->AddInstruction(kAnimSetSprite, Id(spriteId));
}

void AnimAddReplaceSprite(CCorAnim* anim, int16_t spriteId)
{
    if (!Live(anim))
        return;
    anim->AddInstruction(kAnimSwapSprite, Id(spriteId));
    anim->AddInstruction(kAnimNop, 0);
}

void AnimAddMoveBy(CCorAnim* anim, int16_t dx, int16_t dy)
{
    if (!Live(anim))
        return;
    anim->AddInstruction(kAnimMoveBy, PackPoint(dx, dy));
    AddWait(anim, g_frameDelay);
}

void AnimAddMoveTo(CCorAnim* anim, int16_t h, int16_t v)
{
    if (!Live(anim))
        return;
    anim->AddInstruction(kAnimMoveTo, PackPoint(h, v));
    AddWait(anim, g_frameDelay);
}

// Sprite and offset are set before a single wait, so both changes belong to the same frame.
// Calling AnimAddFrame and then AnimAddMoveBy would spread them over two delays.
void AnimAddFrameMoveBy(CCorAnim* anim, int16_t spriteId, int16_t dx, int16_t dy)
{
    if (!Live(anim))
        return;
    anim->AddInstruction(kAnimSetSprite, Id(spriteId));
    anim->AddInstruction(kAnimMoveBy, PackPoint(dx, dy));
    AddWait(anim, g_frameDelay);
}

void AnimAddFrameMoveTo(CCorAnim* anim, int16_t spriteId, int16_t h, int16_t v)
{
    if (!Live(anim))
        return;
    anim->AddInstruction(kAnimSetSprite, Id(spriteId));
    anim->AddInstruction(kAnimMoveTo, PackPoint(h, v));
    AddWait(anim, g_frameDelay);
}

void AnimAddWait(CCorAnim* anim, int16_t ticks)
{
    if (Live(anim))
        AddWait(anim, ticks);
}

void AnimAddPlaySound(CCorAnim* anim, int16_t soundId)
{
    if (Live(anim))
        anim->AddInstruction(kAnimPlaySound, Id(soundId));
}

void AnimAddQueueSound(CCorAnim* anim, int16_t soundId)
{
    if (Live(anim))
        anim->AddInstruction(kAnimQueueSound, Id(soundId));
}

void AnimAddWaitSound(CCorAnim* anim, int16_t soundId)
{
    if (Live(anim))
        anim->AddInstruction(kAnimWaitSound, Id(soundId));
}

void AnimAddStopSound(CCorAnim* anim, int16_t channel)
{
    if (Live(anim))
        anim->AddInstruction(kAnimStopSound, Id(channel));
}

void AnimAddRestart(CCorAnim* anim)
{
    if (Live(anim))
        anim->AddInstruction(kAnimRestart, 0);
}

// An instruction argument has only 32 bits, which may be too few for a function pointer, so the
// script holds what RegisterAnimCallback returns for it.
void AnimAddCallback(CCorAnim* anim, void (*callback)())
{
    if (Live(anim))
        anim->AddInstruction(kAnimCall, RegisterAnimCallback(callback));
}

void AnimAddModuleEvent(CCorAnim* anim, int32_t value)
{
    if (Live(anim))
        anim->AddInstruction(kAnimEvent, static_cast<uint32_t>(value));
}

// Overwrites the coming instruction in place instead of inserting one, so the instruction that was
// there is lost. Nothing happens when no instruction is left.
void SetAnimNextInstruction(CCorAnim* anim, int16_t opcode, uint32_t argument)
{
    if (!Live(anim))
        return;
    CAnimInstr* next = anim->GetNextInstruction();
    if (!next)
        return;
    next->opcode = opcode;
    next->argument = argument;
    next->fromCode = true;
    // The argument arrives with module-relative ids, so it needs the same resolving as the rest of
    // the script. The opcode must be set first, because it determines what the argument means.
    anim->ResolveIds(*next);
}

void GetAnimNextInstruction(CCorAnim* anim, uint16_t* opcode, uint32_t* argument)
{
    CAnimInstr copy;
    CAnimInstr* next = Live(anim) ? anim->GetNextInstruction() : nullptr;
    if (next) {
        // Ids are turned back to module-relative form in a copy, so that reading an instruction
        // does not alter the script. With nothing to read, the answer is opcode 0xFFFF and
        // argument 0.
        copy = *next;
        anim->UnresolveIds(copy);
    }
    if (opcode)
        *opcode = next ? static_cast<uint16_t>(copy.opcode) : 0xFFFF;
    if (argument)
        *argument = next ? copy.argument : 0;
}

void ClearAnimScript(CCorAnim* anim)
{
    if (anim == kAllAnims) {
        if (App() && App()->GetAnimList())
            App()->GetAnimList()->ClearAllScripts();
    } else if (Live(anim)) {
        anim->ClearScript();
    }
}

void SetAnimFrameDelay(int16_t ticks)
{
    g_frameDelay = ticks;
}

int16_t GetAnimFrameDelay()
{
    return g_frameDelay;
}

// Status 1 means finished, and it is also the answer for an animation that no longer exists. A
// loop waiting for 1 therefore ends when the animation is disposed of.
int16_t GetAnimStatus(CCorAnim* anim)
{
    if (anim == kAllAnims)
        return App() && App()->GetAnimList() ? App()->GetAnimList()->GetStatus() : 1;
    return Live(anim) ? anim->GetStatus() : 1;
}

void WaitAnimDone(CCorAnim* anim)
{
    CCoreApp* app = App();
    if (!app)
        return;
    // An endless animation, or one waiting for a signal nothing sends, would
    // keep the program here for good: the wait gives up after ten seconds.
    CModalLoop loop(CModalLoop::kStepAnimations, kWaitLimitMs);
    // The status is asked for anew on each turn, because a turn steps the animations and may run
    // code that deletes this one. When the time limit runs out, the animation is stopped, so it
    // does not run on after the wait.
    while (GetAnimStatus(anim) != 1) {
        if (!loop.Turn()) {
            StopAnim(anim);
            break;
        }
    }
}

void StopAnim(CCorAnim* anim)
{
    if (anim == kAllAnims) {
        if (App() && App()->GetAnimList())
            App()->GetAnimList()->StopAll();
    } else if (Live(anim)) {
        anim->Stop();
    }
}

void SignalAnims(int32_t value)
{
    if (App() && App()->GetAnimList())
        App()->GetAnimList()->SignalAll(value);
}

void InvalidateAnim(CCorAnim* anim)
{
    if (Live(anim))
        anim->Invalidate();
}

// Answers kNoSpriteId both for an animation that is gone and for one without a sprite; otherwise
// the absolute id is turned back into the module's own numbering.
int16_t GetAnimSprite(CCorAnim* anim)
{
    if (!Live(anim) || !anim->GetSprite())
        return kNoSpriteId;
    return App()->GetLocalResourceIndex(static_cast<int16_t>(anim->GetSpriteId()));
}

int16_t GetAnimH(CCorAnim* anim)
{
    return Live(anim) ? App()->ToModuleH(static_cast<int16_t>(anim->GetPosition().x)) : 0;
}

int16_t GetAnimV(CCorAnim* anim)
{
    return Live(anim) ? App()->ToModuleV(static_cast<int16_t>(anim->GetPosition().y)) : 0;
}

void GetAnimLocation(CCorAnim* anim, int16_t* h, int16_t* v)
{
    if (h)
        *h = GetAnimH(anim);
    if (v)
        *v = GetAnimV(anim);
}

void SetAnimClickable(CCorAnim* anim, int16_t clickable)
{
    if (Live(anim))
        anim->SetClickable(clickable != 0);
}

// The value is only stored as the animation's tag. Drawing order is changed by AnimBringToFront,
// AnimSendToBack and the two relative moves.
void SetAnimLayer(CCorAnim* anim, intptr_t value)
{
    if (Live(anim))
        anim->SetTag(value);
}

intptr_t GetAnimLayer(CCorAnim* anim)
{
    return Live(anim) ? anim->GetTag() : 0;
}

void SetAnimClipRect(CCorAnim* anim, const CRect16* rect)
{
    if (!Live(anim))
        return;
    CCoreApp* app = App();
    // A null rectangle opens the clip to plus and minus 32767 on both axes, in effect no clipping.
    // These limits fit 16 bits, so GetAnimClipRect can report them unchanged.
    if (rect)
        anim->SetClipRect({app->ToScreenH(rect->left), app->ToScreenV(rect->top),
                           app->ToScreenH(rect->right), app->ToScreenV(rect->bottom)});
    else
        anim->SetClipRect({-32767, -32767, 32767, 32767});
}

void GetAnimClipRect(CCorAnim* anim, CRect16* rect)
{
    if (!Live(anim) || !rect)
        return;
    const DibRect& r = anim->GetClipRect();
    *rect = CRect16(static_cast<int16_t>(r.left), static_cast<int16_t>(r.top),
                    static_cast<int16_t>(r.right), static_cast<int16_t>(r.bottom));
}

void SetAnimColorRemap(CCorAnim* anim, const uint8_t* pairs)
{
    if (Live(anim))
        anim->SetColorRemap(pairs);
}

const uint8_t* GetAnimColorRemap(CCorAnim* anim)
{
    return Live(anim) ? anim->GetRemapTable() : nullptr;
}

int16_t GetAnimIndex(CCorAnim* anim)
{
    return Live(anim) ? App()->GetAnimList()->IndexOf(anim) : 0;
}

void AnimBringToFront(CCorAnim* anim)
{
    if (Live(anim))
        App()->GetAnimList()->BringToFront(anim);
}

void AnimSendToBack(CCorAnim* anim)
{
    if (Live(anim))
        App()->GetAnimList()->SendToBack(anim);
}

void AnimMoveBehind(CCorAnim* anim, CCorAnim* other)
{
    if (Live(anim) && Live(other))
        App()->GetAnimList()->MoveBehind(anim, other);
}

void AnimMoveInFront(CCorAnim* anim, CCorAnim* other)
{
    if (Live(anim) && Live(other))
        App()->GetAnimList()->MoveInFront(anim, other);
}

void EngineNoOp(int32_t)
{
}

// --- sprites -----------------------------------------------------------------------

BOOL PreLoadSprite(int16_t id)
{
    return Sprite(id) ? 1 : 0;
}

void LockSprite(int16_t id)
{
    if (CSprite* sprite = Sprite(id))
        sprite->SetPurgeable(0);
}

void UnlockSprite(int16_t id)
{
    if (CSprite* sprite = Sprite(id))
        sprite->SetPurgeable(1);
}

// The sprite is made unpurgeable before its pointer is handed out, since a purge would free the
// pixels under the caller. Pair each use with ReleaseSpriteBits.
uint8_t* GetSpriteBits(int16_t id)
{
    CSprite* sprite = Sprite(id);
    if (!sprite)
        return nullptr;
    sprite->SetPurgeable(0);
    return sprite->GetBits();
}

void ReleaseSpriteBits(int16_t id)
{
    CSprite* sprite = Sprite(id);
    // Memory sprites stay unpurgeable: their pixels were made at run time, and a purge would lose
    // them.
    if (sprite && !sprite->IsMemorySprite())
        sprite->SetPurgeable(1);
}

// A missing sprite gives -1 here, whereas the size and hot spot getters give 0.
int16_t GetSpriteRowBytes(int16_t id)
{
    CSprite* sprite = Sprite(id);
    return sprite ? static_cast<int16_t>(sprite->GetRowBytes()) : -1;
}

void GetSpriteSize(int16_t id, int16_t* width, int16_t* height)
{
    CSprite* sprite = Sprite(id);
    if (width)
        *width = sprite ? static_cast<int16_t>(sprite->GetWidth()) : 0;
    if (height)
        *height = sprite ? static_cast<int16_t>(sprite->GetHeight()) : 0;
}

void GetSpriteHotSpot(int16_t id, int16_t* h, int16_t* v)
{
    CSprite* sprite = Sprite(id);
    if (h)
        *h = sprite ? static_cast<int16_t>(sprite->GetHotSpot().x) : 0;
    if (v)
        *v = sprite ? static_cast<int16_t>(sprite->GetHotSpot().y) : 0;
}

// The hot spot is subtracted from the drawing position, so raising its x by 3 makes the sprite
// appear 3 pixels further left.
void OffsetSpriteHotSpot(int16_t id, int16_t dx, int16_t dy)
{
    if (CSprite* sprite = Sprite(id)) {
        const DibPoint hot = sprite->GetHotSpot();
        sprite->SetHotSpot({hot.x + dx, hot.y + dy});
    }
}

int16_t HalfWidth(int16_t id)
{
    CSprite* sprite = Sprite(id);
    return sprite ? static_cast<int16_t>(sprite->GetWidth() / 2) : 0;
}

int16_t HalfHeight(int16_t id)
{
    CSprite* sprite = Sprite(id);
    return sprite ? static_cast<int16_t>(sprite->GetHeight() / 2) : 0;
}

BOOL IsMemorySprite(int16_t id)
{
    CSprite* sprite = Sprite(id);
    return sprite && sprite->IsMemorySprite() ? 1 : 0;
}

namespace {

// The first free module-relative id below the shared threshold.
int16_t FreeSpriteId()
{
    CCoreApp* app = App();
    // The search runs downward from one below the threshold, which is capped at 990. A threshold
    // of 500 starts at 499, and one of 2000 starts at 989.
    int16_t id = static_cast<int16_t>(std::min(app->GetSharedResourceThreshold(), 990) - 1);
    // The probe uses the loading form of Sprite, so an id also counts as taken when a sprite can
    // be loaded for it, not just when one is cached already.
    for (; id > 0; --id)
        if (!Sprite(id))
            break;
    return id;
}

CSprite* MakeSprite(int16_t id, bool transparent)
{
    CCoreApp* app = App();
    const int16_t absolute = app->ResolveResourceId(id, kResTypeSprite);
    CSpriteCache* cache = app->GetSpriteCache();
    // Any earlier sprite under this id is removed first, so the cache never holds two for it.
    cache->DeleteRange(absolute, absolute);
    auto* sprite = new CSprite(absolute);
    sprite->SetFlagA(true);
    sprite->SetFlagB(true);
    sprite->SetTransparent(transparent);
    // The sprite enters the cache before it has any pixels. From here on it is removed through
    // DisposeSprite, never by a direct delete.
    cache->Add(absolute, sprite);
    return sprite;
}

} // namespace

int16_t NewSprite(int16_t width, int16_t height, int16_t transparent)
{
    CCoreApp* app = App();
    if (!app || !app->GetSpriteCache() || width <= 0 || height <= 0)
        return -1;
    const int16_t id = FreeSpriteId();
    CSprite* sprite = MakeSprite(id, transparent != 0);
    // Create can fail by its return value or by throwing. Both ways take the empty sprite out of
    // the cache again, so the id becomes free for the next request.
    try {
        if (!sprite->Create(width, height)) {
            DisposeSprite(id);
            return -1;
        }
    } catch (...) {
        DisposeSprite(id);
        return -1;
    }
    sprite->SetFlagA(true);
    sprite->SetFlagB(true);
    return id;
}

// Makes a cached sprite without pixels. AddToSprite or a later Create gives it content, as
// CreateClippedSprite does.
int16_t NewBlankSprite(int16_t transparent)
{
    CCoreApp* app = App();
    if (!app || !app->GetSpriteCache())
        return -1;
    const int16_t id = FreeSpriteId();
    MakeSprite(id, transparent != 0);
    return id;
}

void AddToSprite(int16_t destId, int16_t sourceId, int16_t h, int16_t v)
{
    CSprite* source = Sprite(sourceId);
    // The destination is looked up without loading, so it has to be in the cache already, while
    // the source may be loaded on demand.
    CSprite* dest = Sprite(destId, false);
    if (!source || !dest)
        return;
    dest->AddSprite(*source, h, v);
    dest->SetFlagA(true);
    dest->SetFlagB(true);
}

int16_t CreateClippedSprite(int16_t sourceId, const CRect16* rect)
{
    CSprite* source = Sprite(sourceId);
    if (!source || !rect || !source->GetBits())
        return -1;
    // The right and bottom edges belong to the part: left 10 and right 19 give a width of 10.
    const int width = rect->right - rect->left + 1;
    const int height = rect->bottom - rect->top + 1;
    // The part must lie within the source: it is copied row by row from it.
    if (rect->left < 0 || rect->top < 0 || width <= 0 || height <= 0 ||
        rect->left + width > source->GetWidth() || rect->top + height > source->GetHeight())
        return -1;
    const int16_t id = NewBlankSprite(1);
    CSprite* sprite = Sprite(id, false);
    if (!sprite)
        return -1;
    try {
        if (!sprite->Create(width, height)) {
            DisposeSprite(id);
            return -1;
        }
    } catch (...) {
        DisposeSprite(id);
        return -1;
    }
    // The two sprites can have different row lengths, so each row's address is worked out from its
    // own sprite. Row 0 of the new sprite comes from row rect->top of the source, starting at
    // rect->left.
    for (int y = 0; y < height; ++y)
        std::memcpy(sprite->GetBits() + size_t(y) * sprite->GetRowBytes(),
                    source->GetBits() + size_t(rect->top + y) * source->GetRowBytes() + rect->left,
                    size_t(width));
    sprite->SetHotSpot({0, 0});
    sprite->SetFlagA(true);
    sprite->SetFlagB(true);
    sprite->SetTransparent(true);
    return App()->GetLocalResourceIndex(App()->ResolveResourceId(id, kResTypeSprite));
}

void StampSprite(int16_t id, int16_t h, int16_t v)
{
    CCoreApp* app = App();
    CSprite* sprite = Sprite(id);
    // The sprite test comes first for a reason: a non-null sprite proves that app is non-null
    // before it is used.
    if (!sprite || !app->GetBackgroundPage())
        return;
    const DibPoint at{app->ToScreenH(h), app->ToScreenV(v)};
    app->GetBackgroundPage()->BltSprite(*sprite, at, true);
    const DibPoint hot = sprite->GetHotSpot();
    // The area is the sprite's box moved back by its hot spot, with right and bottom exclusive. A
    // 20 x 10 sprite with hot spot 5, 5 stamped at 100, 50 covers 95, 45 to 115, 55.
    const DibRect r{at.x - hot.x, at.y - hot.y, at.x - hot.x + sprite->GetWidth(),
                    at.y - hot.y + sprite->GetHeight()};
    app->InvalidateRect(&r);
}

void SetBackground(int16_t pictureId)
{
    CCoreApp* app = App();
    if (!app)
        return;
    app->SetBackground(app->ResolveResourceId(pictureId, kResTypeSprite));
    // The new picture replaces the whole page, including the statics drawn on it, so they are
    // drawn again on top.
    if (app->GetStatics() && app->GetBackgroundPage())
        app->GetStatics()->DrawAll(*app->GetBackgroundPage(), true);
}

// Tells two empty cases apart: 0 when the spot is missing or has no static attached, and
// kNoSpriteId when the static is there but has no sprite.
int16_t GetSpotSprite(int16_t spotId)
{
    CSpot* spot = SpotById(spotId);
    if (!spot || spot->GetStaticIndex() < 0 || !App()->GetStatics())
        return 0;
    CCorStatic* item = App()->GetStatics()->GetAt(spot->GetStaticIndex());
    if (!item || !item->GetSprite())
        return kNoSpriteId;
    return App()->GetLocalResourceIndex(static_cast<int16_t>(item->GetSpriteId()));
}

void DisposeSprite(int16_t id)
{
    CCoreApp* app = App();
    if (!app || !app->GetSpriteCache())
        return;
    const int16_t absolute = app->ResolveResourceId(id, kResTypeSprite);
    app->GetSpriteCache()->DeleteRange(absolute, absolute);
}

int16_t PurgeMemory()
{
    // Passing the full count asks for as many chunks as the list holds, not just a few of the
    // oldest. The answer is 1 whatever was freed.
    g_ChunkList.PurgeOldest(g_ChunkList.GetCount());
    return 1;
}

void PurgeSpriteRange(int32_t first, int32_t last)
{
    g_ChunkList.PurgeRange(first, last);
}

// --- spots --------------------------------------------------------------------------

int16_t LoadSpots(int16_t listId)
{
    CCoreApp* app = App();
    if (!app || !app->GetSpotList())
        return 0;
    return static_cast<int16_t>(
        app->GetSpotList()->LoadList(app->ResolveResourceId(listId, kResTypeSpotList)));
}

int16_t UnloadSpots(int16_t listId)
{
    CCoreApp* app = App();
    if (!app || !app->GetSpotList())
        return 0;
    return static_cast<int16_t>(
        app->GetSpotList()->UnloadList(app->ResolveResourceId(listId, kResTypeSpotList)));
}

int16_t RemoveSpotListStatics(int16_t listId)
{
    CCoreApp* app = App();
    if (!app || !app->GetSpotList())
        return 0;
    return static_cast<int16_t>(
        app->GetSpotList()->RemoveListStatics(app->ResolveResourceId(listId, kResTypeSpotList)));
}

void NewSpot(int16_t spotId, const CRect16* rect)
{
    CCoreApp* app = App();
    if (!app || !app->GetSpotList() || !rect)
        return;
    auto* spot = new CSpot(app->ResolveResourceId(spotId, kResTypeSpot));
    spot->SetBounds({app->ToScreenH(rect->left), app->ToScreenV(rect->top),
                     app->ToScreenH(rect->right), app->ToScreenV(rect->bottom)});
    // The list takes over the new spot, and DeleteSpot removes it through the same list.
    app->GetSpotList()->Add(spot);
}

void DeleteSpot(int16_t spotId)
{
    if (CSpot* spot = SpotById(spotId))
        App()->GetSpotList()->Delete(spot);
}

void EnableSpot(int16_t spotId, int16_t enabled)
{
    if (CSpot* spot = SpotById(spotId))
        spot->SetEnabled(enabled != 0);
}

void SetClickAction(int16_t spotId, void (*action)(int16_t))
{
    if (CSpot* spot = SpotById(spotId))
        spot->SetClickAction(action);
}

SpotAction GetSpotClickAction(int16_t spotId)
{
    CSpot* spot = SpotById(spotId);
    return spot ? spot->GetClickAction() : nullptr;
}

void SetSpotModule(int16_t spotId, int16_t module)
{
    if (CSpot* spot = SpotById(spotId))
        spot->SetGoToModule(module);
}

// Spots are found by this id, so later calls must use newId; the old one no longer finds this
// spot.
void SetSpotId(int16_t spotId, int16_t newId)
{
    if (CSpot* spot = SpotById(spotId))
        spot->SetResId(App()->ResolveResourceId(newId, kResTypeSpot));
}

int16_t FindSpot(int32_t point)
{
    CCoreApp* app = App();
    if (!app || !app->GetSpotList())
        return 0;
    // The x value sits in the low half and y in the high half: 0x00640032 is x = 50, y = 100.
    // Narrowing to int16_t brings back negative coordinates.
    const auto x = static_cast<int16_t>(point & 0xFFFF);
    const auto y = static_cast<int16_t>((static_cast<uint32_t>(point) >> 16) & 0xFFFF);
    const int32_t id = app->GetSpotList()->FindAt({app->ToScreenH(x), app->ToScreenV(y)});
    return id ? app->GetLocalResourceIndex(static_cast<int16_t>(id)) : 0;
}

void ShowSpot(int16_t spotId)
{
    if (CSpot* spot = SpotById(spotId)) {
        spot->SetHighlighted(true);
        // Highlighting one spot also turns on the application's display of spots. HideSpot clears
        // only the spot's own flag and leaves that setting on.
        App()->SetSpotsVisible(1);
    }
}

void HideSpot(int16_t spotId)
{
    if (CSpot* spot = SpotById(spotId))
        spot->SetHighlighted(false);
}

BOOL IsSpotShown(int16_t spotId)
{
    CSpot* spot = SpotById(spotId);
    return spot && spot->IsHighlighted() ? 1 : 0;
}

// The sprite comes first and the spot second, as in SetSpotSound but not in SetSpotAlignment. The
// old static is removed in any case, so kNoSpriteId simply leaves the spot without a picture.
void SetSpotSprite(int16_t spriteId, int16_t spotId)
{
    CSpot* spot = SpotById(spotId);
    if (!spot)
        return;
    spot->RemoveStatic();
    if (spriteId != kNoSpriteId)
        spot->AttachStatic(App()->ResolveResourceId(spriteId, kResTypeSprite));
}

void RemoveSpotStatic(int16_t spotId)
{
    if (CSpot* spot = SpotById(spotId))
        spot->RemoveStatic();
}

void SetSpotAlignment(int16_t spotId, int16_t flags)
{
    if (CSpot* spot = SpotById(spotId))
        spot->SetAlignment(static_cast<uint16_t>(flags));
}

void SetSpotSound(int16_t soundId, int16_t spotId)
{
    if (CSpot* spot = SpotById(spotId))
        spot->SetSoundId(soundId);
}

int16_t GetSpotSound(int16_t spotId)
{
    CSpot* spot = SpotById(spotId);
    return spot ? spot->GetSoundId() : 0;
}

void PlaySpotSound(int16_t spotId)
{
    CSpot* spot = SpotById(spotId);
    // A sound id of 0 means that the spot has no sound, which is also what GetSpotSound returns
    // for a missing spot.
    if (spot && spot->GetSoundId() != 0)
        PlaySound(spot->GetSoundId(), 0, 0);
}

void GetSpotRect(int16_t spotId, CRect16* rect)
{
    CSpot* spot = SpotById(spotId);
    if (!spot || !rect)
        return;
    const DibRect& b = spot->GetBounds();
    CCoreApp* app = App();
    *rect = CRect16(app->ToModuleH(static_cast<int16_t>(b.left)),
                    app->ToModuleV(static_cast<int16_t>(b.top)),
                    app->ToModuleH(static_cast<int16_t>(b.right)),
                    app->ToModuleV(static_cast<int16_t>(b.bottom)));
}

int16_t GetSpotH(int16_t spotId)
{
    CSpot* spot = SpotById(spotId);
    return spot ? App()->ToModuleH(static_cast<int16_t>(spot->GetBounds().left)) : 0;
}

int16_t GetSpotV(int16_t spotId)
{
    CSpot* spot = SpotById(spotId);
    return spot ? App()->ToModuleV(static_cast<int16_t>(spot->GetBounds().top)) : 0;
}

void GetSpotLocation(int16_t spotId, int16_t* h, int16_t* v)
{
    if (h)
        *h = GetSpotH(spotId);
    if (v)
        *v = GetSpotV(spotId);
}

// --- resources of animations --------------------------------------------------------

namespace {

// Reads a whole item into out. An empty item succeeds with an empty buffer, so callers must check
// the size before they look at any field.
bool ReadItem(uint32_t type, int16_t moduleId, std::vector<uint8_t>& out)
{
    CCoreApp* app = App();
    if (!app)
        return false;
    const int16_t id = app->ResolveResourceId(moduleId, type);
    CResMgr* manager = app->GetResMgr(id);
    if (!manager || !manager->IsOpen())
        return false;
    CResDirEntry* entry = manager->FindItem(type, uint32_t(id));
    if (!entry)
        return false;
    out.resize(entry->size);
    return entry->size == 0 || manager->ReadItem(out.data(), entry);
}

// One sprite change: the tick counts from the start of the sound, or of the whole series when its
// cues are shared, and the sprite id is module-relative.
struct Cue
{
    uint32_t tick;
    int16_t sprite;
};

// The cues of a sound; times in ticks. Records past the item's end are not
// read, whatever the count says.
std::vector<Cue> ReadCues(int16_t soundId)
{
    std::vector<Cue> cues;
    std::vector<uint8_t> item;
    if (!ReadItem(kResTypeCues, soundId, item) || item.size() < 2)
        return cues;
    // The item is a 16-bit count followed by 12-byte records. An item of 30 bytes has room for (30
    // - 2) / 12 = 2 records, so a count of 5 would be cut to 2.
    const size_t count = std::min<size_t>(platform::LoadU16LE(item.data()), (item.size() - 2) / 12);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* r = &item[2 + i * 12];
        const uint32_t ms = platform::LoadU32LE(r);
        const auto sprite = static_cast<int16_t>(platform::LoadU16LE(r + 8));
        // Called only to bring the sprite into the cache, so that loading does not delay the
        // picture when its cue falls due.
        Sprite(sprite);
        // Turns milliseconds into sixtieths of a second: 1500 ms is tick 90. The product is taken
        // in 64 bits because ms * 60 would overflow 32 bits beyond 71,582,788 ms.
        cues.push_back({static_cast<uint32_t>(uint64_t(ms) * 60 / 1000), sprite});
    }
    return cues;
}

} // namespace

void PreloadAnimResources(int16_t id)
{
    std::vector<uint8_t> item;
    if (!ReadItem(kResTypeAnimSounds, id, item) || item.size() < 8)
        return;
    size_t count = platform::LoadU16LE(item.data());
    // A stored count of 0 is treated as one record. The size limit below still applies: a 50-byte
    // item holds at most (50 - 8) / 14 = 3 records, and one of just 8 bytes holds none.
    if (count == 0)
        count = 1;
    count = std::min(count, (item.size() - 8) / 14);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* r = &item[8 + i * 14];
        const auto sprite = static_cast<int16_t>(platform::LoadU16LE(r));
        const auto sound = static_cast<int16_t>(platform::LoadU16LE(r + 10));
        if (sprite != 0)
            PreLoadSprite(sprite);
        if (sound != 0) {
            // Loading a series can take a while, so the sounds now playing are serviced before
            // each load.
            if (App()->GetSoundMgr())
                App()->GetSoundMgr()->ServiceSounds();
            PreLoadSound(sound);
        }
    }
}

// Plays a zero-terminated list of sounds one after another and appends each cue's sprite to the
// animation's script when its time comes. Returns 1 if a click or a window message cut the series
// short, and does not return before then or the end.
int16_t PlaySoundsWithCues(CCorAnim* anim, int16_t interruptible, int16_t removeClick,
                           int16_t* channel, const uint16_t* sounds)
{
    using namespace platform;
    CCoreApp* app = App();
    if (!app || !sounds)
        return 0;
    // A leading 0xFFFF is not a sound but a marker: the first sound's cues then cover the whole
    // series, on one clock. Without it each sound brings its own cues and restarts the clock.
    const bool shared = sounds[0] == 0xFFFF;
    const uint16_t* list = shared ? sounds + 1 : sounds;
    if (!interruptible)
        StartWatchCursor();
    // Everything is loaded before the first sound starts, so that no loading gap falls between two
    // of them.
    for (const uint16_t* s = list; *s; ++s)
        PreLoadSound(static_cast<int16_t>(*s));
    // Lets sounds already playing finish, up to the time limit. The body is empty because Turn,
    // called in the condition, does the work.
    for (CModalLoop loaded(0, kWaitLimitMs); IsSoundActive(-1) && loaded.Turn();) {
    }
    // Input that piled up during loading is dropped, so that an old click does not stop the series
    // at once.
    FlushEvents(0xFFFF);

    EventQueue* queue = GetEventQueue();
    bool interrupted = false;
    std::vector<Cue> cues;
    size_t nextCue = 0;
    uint32_t cueClock = 0;
    for (const uint16_t* s = list; *s && !interrupted; ++s) {
        const auto id = static_cast<int16_t>(*s);
        if (!shared || s == list) {
            cues = ReadCues(id);
            nextCue = 0;
            cueClock = TickCount();
        }
        const int16_t ch = PlayConsecutiveSound(id, 0, 0);
        // Written as soon as each sound starts, so code run from the loop below can find the
        // current channel.
        if (channel)
            *channel = ch;
        // A sound that never ends on a broken device must not hold the
        // program: the wait is bounded by the sound's own length.
        CModalLoop loop(CModalLoop::kStepAnimations | CModalLoop::kModuleIdle,
                        GetSoundDuration(id) + kWaitLimitMs);
        while (ch != 0 && IsSoundActive(ch) && !loop.TimedOut()) {
            Message m;
            if (queue && interruptible &&
                queue->Peek(m, kAnyWindow, WM_LBUTTONDOWN, WM_LBUTTONDOWN,
                            removeClick ? PM_REMOVE : PM_NOREMOVE)) {
                // The remaining sounds are dropped at once. With removeClick at 0 the click stays
                // in the queue for the module to handle.
                DumpSounds();
                interrupted = true;
                break;
            }
            if (queue) {
                bool message = false;
                for (uint32_t kind : {WM_CLOSE, WM_SETFOCUS, WM_KILLFOCUS, WM_ACTIVATEAPP}) {
                    if (!queue->Peek(m, kAnyWindow, kind, kind, PM_NOREMOVE))
                        continue;
                    message = true;
                    // A close is left for the outer run loop: handling it here
                    // would free what the module is still using.
                    if (kind != WM_CLOSE && queue->Peek(m, kAnyWindow, kind, kind, PM_REMOVE))
                        queue->Dispatch(m);
                    break;
                }
                if (message) {
                    interrupted = true;
                    break;
                }
            }
            // At most one cue is taken per turn, so late cues catch up one by one. The signed
            // difference survives a wrap of the tick counter: with the clock at 0xFFFFFFF0 and a
            // cue at 0x20, the cue falls due at 0x10, and at 0x12 the difference is 2.
            if (nextCue < cues.size() &&
                static_cast<int32_t>(TickCount() - (cueClock + cues[nextCue].tick)) >= 0) {
                AnimAddSetSprite(anim, cues[nextCue].sprite);
                ++nextCue;
            }
            loop.Turn();
        }
        const bool last = s[1] == 0;
        // With shared cues the picture is settled only at the end of the series; with separate
        // cues, after each sound.
        if (!shared || last || interrupted) {
            StopAnim(anim);
            // When a series with separate cues is cut short, the last sound's cues are fetched, so
            // that the animation ends on the picture it would have had after playing through.
            if (!shared && interrupted && !last) {
                const uint16_t* end = s;
                while (end[1])
                    ++end;
                cues = ReadCues(static_cast<int16_t>(*end));
            }
            // The final cue's sprite is set even if its time was never reached, then the wait lets
            // the script show it before the next sound or the return.
            if (!cues.empty())
                AnimAddSetSprite(anim, cues.back().sprite);
            WaitAnimDone(anim);
        }
    }
    if (!interruptible)
        StopWatchCursor();
    return interrupted ? 1 : 0;
}

// --- a sprite from a picture file ---------------------------------------------------

int16_t CreateSpriteFromPCX(const char* name)
{
    CCoreApp* app = App();
    if (!app || !name || !app->GetPalette())
        return -1;
    std::string path = app->GetProgramDir();
    // The name is taken relative to the program directory, and a separator is added only if the
    // directory does not end in one.
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '\\';
    path += name;
    CPcxFile pcx;
    if (!pcx.Read(path) || !pcx.GetPalette())
        return -1;
    const int width = pcx.GetWidth(), height = pcx.GetHeight();
    // NewSprite takes 16-bit sizes, so anything larger must be refused before the casts below.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767)
        return -1;
    const int16_t id = NewSprite(static_cast<int16_t>(width), static_cast<int16_t>(height), 1);
    if (id < 0)
        return -1;
    // This also makes the sprite unpurgeable, which keeps bits valid until the pixels are written.
    uint8_t* bits = GetSpriteBits(id);
    CSprite* sprite = Sprite(id, false);
    if (!bits || !sprite) {
        DisposeSprite(id);
        return -1;
    }

    const double b = app->GetPaletteBrightness(app->GetPaletteId());
    const uint8_t* rgb = pcx.GetPalette();
    const CPalId& palette = app->GetPalette()->GetPalId();
    uint8_t table[256];
    for (int i = 0; i < 256; ++i) {
        uint8_t c[3] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
        // The file's colours get the same brightness correction as the palette they are matched
        // against. With b = 2 a value of 64 becomes 128, while 0 and 255 stay as they are. A
        // brightness of 1, or one that is not positive, changes nothing.
        if (b != 1.0 && b > 0)
            for (uint8_t& v : c)
                v = static_cast<uint8_t>(std::pow(v / 255.0, 1.0 / b) * 255.0 + 0.5);
        // Matching is done once for each of the 256 colours, so the pixel loop needs only a table
        // lookup.
        const int index = palette.GetNearestPaletteIndex(c[0], c[1], c[2]);
        // No pixel of the picture may become the see-through colour.
        table[i] = index <= 0 ? app->GetBlackIndex() : static_cast<uint8_t>(index);
    }
    // The call with a null buffer only returns the size needed; the second call fills the buffer.
    std::vector<uint8_t> decoded(pcx.DecodeTo8Bit(nullptr, false));
    pcx.DecodeTo8Bit(decoded.data(), false);
    const int stride = pcx.GetStride();
    for (int y = 0; y < height; ++y) {
        const uint8_t* from = decoded.data() + size_t(y) * stride;
        uint8_t* to = bits + size_t(y) * sprite->GetRowBytes();
        // The decoded rows and the sprite's rows can have different lengths, hence the two
        // strides. The limits on x keep both padding bytes and short rows out of the copy.
        for (int x = 0; x < width && x < stride; ++x)
            to[x] = table[from[x]];
    }
    ReleaseSpriteBits(id);
    return id;
}
