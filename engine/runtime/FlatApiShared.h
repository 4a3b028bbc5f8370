/*
 * Resolves ids and pointers against the one global application object, giving null when the
 * application or the collection asked for is absent, so callers test a single pointer. TrackPress
 * builds on this: it captures the pointer, runs a modal loop that keeps animations stepping, and
 * asks Live again on each turn because the animation may leave the list while the loop runs.
 */
#pragma once

// Look-ups shared by the files of the flat screen API: the application object,
// its sprites, statics, spots and animations by id, and the press-tracking loop.

#include "engine/media/CCorAnim.h"
#include "engine/media/CCorStatic.h"
#include "engine/media/CSpot.h"
#include "engine/media/CSprite.h"
#include "engine/media/CSpriteCache.h"
#include "engine/runtime/CoreApp.h"
#include "engine/runtime/ModalLoop.h"
#include "engine/runtime/ScreenApi.h"
#include "platform/cursor.h"
#include "platform/events.h"

namespace flatapi {

inline CCoreApp* App()
{
    return g_CoreApp;
}

inline CSprite* Sprite(int16_t id, bool load = true)
{
    CCoreApp* app = App();
    if (!app || !app->GetSpriteCache())
        return nullptr;
    return app->GetSpriteCache()->Get(app->ResolveResourceId(id, kResTypeSprite), load);
}

inline platform::CursorDevice* Cursors()
{
    return platform::GetCursorDevice();
}

inline void ShowCursorHandle(HCURSOR cursor, platform::StockCursor stock)
{
    if (platform::CursorDevice* device = Cursors())
        device->Set(cursor ? cursor : device->Stock(stock));
}

// Static ids count from 1 and the collection from 0, so id 1 reads index 0; an id below 1 gives
// null.
inline CCorStatic* StaticById(int16_t staticId)
{
    CCoreApp* app = App();
    if (!app || !app->GetStatics() || staticId < 1)
        return nullptr;
    return app->GetStatics()->GetAt(staticId - 1);
}

// An animation is live only while the application's list contains it; null and kAllAnims are
// turned away before the list is asked.
inline bool Live(CCorAnim* anim)
{
    CCoreApp* app = App();
    return anim && anim != kAllAnims && app && app->GetAnimList() &&
           app->GetAnimList()->Contains(anim);
}

inline CSpot* SpotById(int16_t spotId)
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
    if (CursorDevice* device = Cursors())
        device->SetCapture(kViewWindow);
    bool inside = true;
    // The press is taken to begin inside, so show(true) comes before any message is read.
    show(true);
    int16_t result = 0;
    CModalLoop loop(CModalLoop::kStepAnimations | CModalLoop::kEndOnClose);
    Message m;
    while (loop.NextMessage(m)) {
        if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP) {
            const int16_t x = PointParamX(m.lParam), y = PointParamY(m.lParam);
            // Live must come first: HitTest is then never called on an animation that has left the
            // list.
            const bool now = Live(anim) && anim->HitTest(x, y, false);
            if (m.message == WM_LBUTTONUP) {
                if (CursorDevice* device = Cursors())
                    device->ReleaseCapture();
                result = now ? 1 : 0;
                // The release itself may be the first message across the edge, so show still gets
                // the final state.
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
        // A dispatched message or an animation step may have removed the animation; the loop then
        // ends with result still 0.
        if (!Live(anim))
            break;
    }
    if (CursorDevice* device = Cursors())
        device->ReleaseCapture();
    return result;
}

} // namespace flatapi
