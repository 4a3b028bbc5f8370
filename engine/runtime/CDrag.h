#pragma once

// The drag engine: moves one animation, sprite or static with the mouse in a
// modal loop of its own. The object stays inside a region of one or two
// spots (and the bridge between them), slides along its edges, disappears
// while the pointer strays too far, and on release is put back, made a
// static where it was dropped, or discarded. The background under the object
// is kept in a surface of its own, so a move costs two rectangle copies and
// one sprite copy on the work page and one copy to the window.

#include "engine/media/CDibG.h"
#include "engine/media/SurfaceTypes.h"
#include "engine/runtime/Geometry.h"

#include <cstdint>
#include <memory>

namespace platform {
struct Message;
}

class CAnimList;
class CCorAnim;
class CCorStatic;
class CDirtyRectList;
class COffScreen;
class CSprite;

// Called with the pointer in module coordinates; nonzero asks for a screen
// update.
using DragCallback = int16_t (*)(int16_t h, int16_t v);

// 0 none, 1 animation, 2 sprite, 3 static.
extern int16_t gDragMode;
extern DibRect gDragRect;
// 1 when the last drag ended in a drop, 0 when it was discarded or abandoned.
extern int16_t gDragResult;
// Set while the move callback runs: screen updates then leave the
// animations alone.
extern int16_t gInDragCallback;

// The distance that never hides the object.
constexpr int16_t kDragNeverHide = 0x7FFF;

// Up to three rectangles: spot A and spot B widened by one pixel to the right
// and bottom, and the bridge between them when they do not meet.
struct DragRegion
{
    DibRect rects[3];

    static DragRegion Build(const DibRect& a, const DibRect& b);
    // Each corner of r (right and bottom edges as given) lies inside one of
    // the rectangles.
    bool Fits(const DibRect& r) const;
    // p lies inside one of the rectangles inflated by distance.
    bool IsNear(DibPoint p, int distance) const;
    // Slides from `from` towards `wanted` one pixel at a time, x and y in
    // turn, each axis stopping where a step would leave the region.
    DibRect Slide(const DibRect& from, const DibRect& wanted) const;
};

class CDrag
{
public:
    CDrag();
    ~CDrag();
    CDrag(const CDrag&) = delete;
    CDrag& operator=(const CDrag&) = delete;

    int16_t BeginAnimDrag(CCorAnim* anim, int16_t spotA, int16_t spotB, int16_t distance,
                          DragCallback callback);
    // h and v in window coordinates.
    int16_t BeginSpriteDrag(int16_t spriteId, int16_t h, int16_t v, int16_t spotA, int16_t spotB,
                            int16_t distance, DragCallback callback);
    int16_t BeginStaticDrag(CCorStatic* item, int16_t spotA, int16_t spotB, int16_t distance,
                            DragCallback callback);
    int16_t Track(int16_t spotA, int16_t spotB, int16_t distance, DragCallback callback);
    int16_t FinishDrag(DibPoint release, const DibRect& a, const DibRect& b, int16_t distance);
    // Redraws the object during a screen composition.
    void Draw(COffScreen& page, const CDirtyRectList& dirty);
    // Copies gDragRect; whether a drag is running.
    bool GetLastDragRect(DibRect& out) const;

    // The spot rectangles of a drag; false when spot A does not exist.
    static bool SpotRects(int16_t spotA, int16_t spotB, DibRect& a, DibRect& b);

private:
    void Move(DibPoint p, int16_t distance, DragCallback callback);
    void SaveUnder(COffScreen& page, const DibRect& at);
    void RestoreUnder(COffScreen& page, const DibRect& at);
    void DrawObject(COffScreen& page, const DibRect* clip);
    CSprite* ObjectSprite() const;
    void CopyToWindow(const DibRect& r);
    // Puts the object back where it started after the loop ended without a
    // release.
    void Interrupted();
    // Whether the animation list of the drag's start is still the screen's.
    bool ListStillThere() const;
    void DeleteAnim();
    // A static of the sprite where the object is drawn now; its 1-based id.
    int16_t MakeStatic(int32_t spriteId);
    // The end of every drag: the surface freed, the fields cleared.
    void Reset();

    DibPoint m_pointer;
    DibPoint m_grab;
    DibPoint m_start;
    DibRect m_rect;
    // Mode 1: the animation, taken out of its list while it is dragged.
    std::unique_ptr<CCorAnim> m_anim;
    // Modes 2 and 3: the absolute id of the sprite drawn, looked up in the
    // cache at each use.
    int32_t m_spriteId = 0;
    bool m_hidden = false;
    CDibG m_under;
    DragRegion m_region;
    // Mode 1: the neighbours in the drawing order, looked up again on the
    // way back, and the list they belong to.
    CCorAnim* m_before = nullptr;
    CCorAnim* m_after = nullptr;
    CAnimList* m_list = nullptr;
    int16_t m_workingSpriteId = 0;
    int32_t m_staticSpriteId = 0;
    bool m_redrawWasOff = false;
};

// The flat drag functions: ids are module-relative, positions in module
// coordinates.
int16_t DragAnimObject(CCorAnim* anim, int16_t spotA, int16_t spotB, int16_t distance,
                       DragCallback callback);
int16_t DragSprite(int16_t spriteId, int16_t h, int16_t v, int16_t spotA, int16_t spotB,
                   int16_t distance, DragCallback callback);
int16_t DragStatic(CCorStatic* item, int16_t spotA, int16_t spotB, int16_t distance,
                   DragCallback callback);
int16_t GetDragRect(CRect16* rect);
int16_t GetLastDragResult();
