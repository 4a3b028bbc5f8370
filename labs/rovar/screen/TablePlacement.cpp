/*
 * Decides where a dropped part comes to rest on the table, and which cursor the mouse shows over
 * it. A drop from the bin or the hand goes to Place, which checks the limits, snaps or clamps the
 * position, and lets DropObject search for a free spot if the part overlaps another. A part that
 * cannot stay goes through SendBack. TrackRimSide must have set m_rimSide before a rim source is
 * dropped, and EndRimTracking clears it only afterwards. DropObject reports a failed search
 * through g_TraceStatus, which Place checks and resets.
 */
#include "engine/media/SoundApi.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/SpritePixels.h"
#include "labs/rovar/LabConstants.h"
#include "labs/rovar/optics/Obstacle.h"
#include "labs/rovar/screen/LabLinks.h"
#include "labs/rovar/screen/UserTableWizard.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

namespace {

constexpr int16_t kSoundBackToBin = 4882;
constexpr int16_t kSoundHeldBack = 882;
constexpr int16_t kClipTooManyParts = 4325;
constexpr int16_t kClipTooManyTargets = 4326;
constexpr int16_t kRimMarkerPicture = 49;
// A rim source can only move along its edge, two directions instead of eight, so its search
// reaches further out.
constexpr int kRingsForRim = 20;
constexpr int kRings = 6;

bool IsLightSource(const CObstacle* part)
{
    return part->GetClassCode() == int32_t(ClassCode::LightSource);
}

// True for light sources that must rest on the rim. A point source is left out and is placed like
// an ordinary part.
bool IsRimSource(const CObstacle* part)
{
    return IsLightSource(part) && part->GetType() != optics::kPointSourceType;
}

CPoint16 TopLeft(const CRect16& r)
{
    return CPoint16(r.left, r.top);
}

// Whether both sprites have an opaque pixel at one screen point of the
// area, each read at its own top-left and only where it has pixels.
bool PixelsMeet(int16_t spriteA, CPoint16 originA, int16_t spriteB, CPoint16 originB,
                const CRect16& area)
{
    SpritePixels a(spriteA);
    SpritePixels b(spriteB);
    if (!a.IsValid() || !b.IsValid())
        return false;
    // The area is cut down to the columns and rows both sprites cover, with right and bottom
    // exclusive. If A starts at x 10 and is 20 wide, and B starts at 25 and is 10 wide, columns 25
    // to 29 are compared, provided the area holds them. Adding 0 turns the int16_t origins into
    // int, as the list needs a single type.
    const int left = std::max({int(area.left), originA.x + 0, originB.x + 0});
    const int top = std::max({int(area.top), originA.y + 0, originB.y + 0});
    const int right = std::min({int(area.right), originA.x + a.Width(), originB.x + b.Width()});
    const int bottom = std::min({int(area.bottom), originA.y + a.Height(), originB.y + b.Height()});
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (a.At(x - originA.x, y - originA.y) != 0 && b.At(x - originB.x, y - originB.y) != 0)
                return true;
    return false;
}

} // namespace

// Right and bottom edges count as inside, unlike the exclusive limits used in PixelsMeet.
bool IsPointInRectInclusive(CPoint16 p, const CRect16* r)
{
    return r->left <= p.x && p.x <= r->right && r->top <= p.y && p.y <= r->bottom;
}

// Directions run clockwise on screen in eighths: 0 is right, 2 down, 4 left and 6 up. The result
// is k steps of w by h; k 2, d 3, w 10 and h 20 give (-20, 40).
CPoint16 CUserTableWizard::DirectionOffset(int k, int d, int16_t w, int16_t h)
{
    static constexpr int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    static constexpr int kDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    if (k == -1)
        k = 1;
    // The second modulo brings negative directions into 0 to 7, so -1 becomes 7.
    d = ((d % 8) + 8) % 8;
    return CPoint16(int16_t(kDx[d] * w * k), int16_t(kDy[d] * h * k));
}

// --- dropping -------------------------------------------------------------------------------

void CUserTableWizard::DropFromBin(std::unique_ptr<CObstacle> part)
{
    if (!part)
        return;
    // A part held over the rim may lie wholly outside the table rectangle, so a rim side also
    // counts as being on the table.
    if (part->GetBounds().Intersect(kTableRect) != kEmptyRect || m_rimSide != kNoRimSide) {
        Place(std::move(part));
        UpdateScreen(0);
    } else {
        SendBack(std::move(part), kSoundBackToBin);
    }
    if (IsBeamSwitchDown())
        TraceRays(0);
    // This has to follow Place, which needs m_rimSide to know the edge a source belongs to.
    EndRimTracking();
    LabBinRefreshDrawer();
}

void CUserTableWizard::DropHeld()
{
    // Moving the part out leaves m_heldObject empty, so the hand no longer counts as full while
    // the part is being placed. The rim and the drawer are tidied up even if nothing was held.
    if (std::unique_ptr<CObstacle> part = std::move(m_heldObject)) {
        if (part->GetBounds().Intersect(kTableRect) != kEmptyRect || m_rimSide != kNoRimSide) {
            Place(std::move(part));
            UpdateScreen(0);
        } else {
            SendBack(std::move(part), kSoundHeldBack);
        }
        if (IsBeamSwitchDown())
            TraceRays(0);
    }
    EndRimTracking();
    LabBinRefreshDrawer();
}

void CUserTableWizard::EndRimTracking()
{
    if (m_rimSide == kNoRimSide)
        return;
    m_rimSide = kNoRimSide;
    AnimAddSetSprite(m_rimMarker, kNoSprite);
    Delay(0);
    UpdateScreen(0);
}

// Takes the part over and destroys it on return, so callers must not use it afterwards. The bin
// count changes only during a challenge, and a sound of 0 means silence.
void CUserTableWizard::SendBack(std::unique_ptr<CObstacle> part, int16_t sound)
{
    if (LabChallengeActive())
        LabBinAdjustCount(part.get(), 1);
    part->ShowInBin();
    if (sound)
        PlayConsecutiveSound(sound, 0, 0);
    Delay(0);
    UpdateScreen(0);
}

// Ownership of a raw pointer passes to the table here, so the caller must not delete it. A null
// pointer places the held object instead.
void CUserTableWizard::PlaceObject(CObstacle* part)
{
    Place(part ? std::unique_ptr<CObstacle>(part) : std::move(m_heldObject));
}

void CUserTableWizard::Place(std::unique_ptr<CObstacle> owned)
{
    if (!owned)
        return;
    // The plain pointer stays usable after AddObject has taken ownership, which the last calls
    // below rely on.
    CObstacle* part = owned.get();
    // The new part is not in either list yet, so it is refused once kMaxTableParts are already
    // there.
    const size_t parts = mObjects.size() + mSources.size();
    bool refused = false;
    if (parts >= size_t(kMaxTableParts)) {
        refused = true;
        Speak(kClipTooManyParts);
    } else if (part->GetType() == optics::kTargetType && mTargetCount >= kMaxTableTargets) {
        refused = true;
        Speak(kClipTooManyTargets);
    }
    if (refused) {
        // Where it would have gone does not matter any more.
        SendBack(std::move(owned), 0);
        g_TraceStatus = int32_t(TraceStatus::Normal);
        return;
    }
    CPoint16 p = SnapOrClamp(part->GetBounds(), LabToScreen(part->GetPosition()));
    if (IsRimSource(part)) {
        // A rim source let go away from the rim has no edge to rest on and returns to the bin
        // without a sound.
        if (m_rimSide == kNoRimSide) {
            SendBack(std::move(owned), 0);
            return;
        }
        p = PlaceOnRim(part, p);
    }
    // The part must stand at its intended place before DropObject runs, since the overlap test and
    // the search both start from its current bounds.
    part->MoveTo(ScreenToTable(p));
    const int16_t moved = DropObject(part, &p);
    // DropObject writes p even when it finds nothing, so the status has to be checked before p is
    // used. It is set back to Normal because the failure ends with this part.
    if (moved && g_TraceStatus == int32_t(TraceStatus::PlacementFailed)) {
        SendBack(std::move(owned), 0);
        g_TraceStatus = int32_t(TraceStatus::Normal);
        return;
    }
    if (moved)
        part->MoveTo(ScreenToTable(p));
    AddObject(std::move(owned));
    part->PlaceHandles();
    part->ShowPlaced();
    PlayConsecutiveSound(kSoundPlaced, 0, 0);
}

// --- where a part may rest --------------------------------------------------------------

CPoint16 CUserTableWizard::SnapOrClamp(CRect16 bounds, CPoint16 point) const
{
    // Without the grid, the point moves by just as much as the bounds stick out. Bounds that start
    // 7 pixels left of the table move it 7 to the right.
    if (!mGridPlacement) {
        CPoint16 d(0, 0);
        if (bounds.left < kTableRect.left)
            d.x = int16_t(kTableRect.left - bounds.left);
        else if (bounds.right > kTableRect.right)
            d.x = int16_t(kTableRect.right - bounds.right);
        if (bounds.top < kTableRect.top)
            d.y = int16_t(kTableRect.top - bounds.top);
        else if (bounds.bottom > kTableRect.bottom)
            d.y = int16_t(kTableRect.bottom - bounds.bottom);
        return point + d;
    }
    // Picks the grid line for a distance from the origin: a remainder of 10 stays on the lower
    // line and 11 goes on to the next. Clamping puts points beyond the grid on its first or last
    // line.
    auto cell = [](int g) {
        int c = g / kGridCell;
        if (g % kGridCell >= 11)
            ++c;
        return std::clamp(c, 0, kGridCells - 1);
    };
    const int cx = cell(point.x - kGridOrigin.x);
    const int cy = cell(point.y - kGridOrigin.y);
    return CPoint16(int16_t(kGridOrigin.x + kGridCell * cx),
                    int16_t(kGridOrigin.y + kGridCell * cy));
}

CPoint16 CUserTableWizard::PlaceOnRim(CObstacle* part, CPoint16 p) const
{
    // One coordinate is pinned to the chosen edge. The other is kept, and is limited further down.
    switch (m_rimSide) {
    case kRimLeft:
        p.x = kSourceSnapRect.left;
        break;
    case kRimBottom:
        p.y = kSourceSnapRect.bottom;
        break;
    case kRimRight:
        p.x = kSourceSnapRect.right;
        break;
    case kRimTop:
        p.y = kSourceSnapRect.top;
        break;
    default:
        break;
    }
    // o is the distance from the sprite's top-left to the part's position, so p - o is where the
    // sprite would start. With the table's top at 50, o.y 8 and p.y 52, the sprite would start at
    // 44, so p.y becomes 58.
    const CPoint16 o = LabToScreen(part->GetPosition()) - TopLeft(part->GetBounds());
    const CPoint16 size = GetSpriteExtent(part->GetMainSpriteId());
    if (IsUprightRim(m_rimSide)) {
        if (p.y - o.y < mTableRect.top)
            p.y = int16_t(mTableRect.top + o.y);
        else if (p.y + (size.y - o.y) > mTableRect.bottom)
            p.y = int16_t(mTableRect.bottom - (size.y - o.y));
    } else if (IsLevelRim(m_rimSide)) {
        if (p.x - o.x < mTableRect.left)
            p.x = int16_t(mTableRect.left + o.x);
        else if (p.x + (size.x - o.x) > mTableRect.right)
            p.x = int16_t(mTableRect.right - (size.x - o.x));
    }
    return p;
}

// Returns 1 only when the rim side under the mouse has changed, so the marker is not set again on
// every move. *side is written in either case.
int16_t CUserTableWizard::TrackRimSide(CObstacle* part, CPoint16 point, int16_t* side)
{
    *side = kNoRimSide;
    if (!part || !IsRimSource(part))
        return 0;
    // FindSpot takes y in the upper 16 bits and x in the lower. The uint16_t casts keep a negative
    // x from spreading its sign into y.
    int16_t s = int16_t(FindSpot((int32_t(uint16_t(point.y)) << 16) | uint16_t(point.x)) % 1000);
    if (s == kLabTableSpot)
        s = kNoRimSide;
    *side = s;
    if (s < kNoRimSide || s > kRimTop || s == m_rimSide)
        return 0;
    if (s == kNoRimSide) {
        AnimAddSetSprite(m_rimMarker, kNoSprite);
    } else {
        // The rim rectangles have no entry for "no side", so side s uses entry s - 1.
        SetAnimClipRect(m_rimMarker, &kRimRects[s - 1]);
        AnimAddSetSprite(m_rimMarker, kRimMarkerPicture);
    }
    m_rimSide = s;
    return 1;
}

// Gives the direction from the blocking part towards the dropped one, so that the search begins on
// the side it came from. A difference of (30, 10) is more than twice as wide as high and gives 0,
// right; (30, 20) gives 1, down and right. Equal positions give 5, because zero counts as
// negative.
int CUserTableWizard::StartDirection(int classCode, CPoint16 partPos, CPoint16 hitPos) const
{
    const int dx = partPos.x - hitPos.x;
    const int dy = partPos.y - hitPos.y;
    const int sx = dx > 0 ? 1 : -1;
    const int sy = dy > 0 ? 1 : -1;
    // A rim source can only slide along its edge, so one axis decides: down or up on an upright
    // rim, right or left on a level one.
    if (classCode == int(ClassCode::LightSource)) {
        if (IsUprightRim(m_rimSide))
            return sy == 1 ? 2 : 6;
        return sx == -1 ? 4 : 0;
    }
    const int ax = std::abs(dx);
    const int ay = std::abs(dy);
    if (ay > 2 * ax)
        return sy == 1 ? 2 : 6;
    if (sx == 1) {
        if (ax > 2 * ay)
            return 0;
        return sy == -1 ? 7 : 1;
    }
    if (ax > 2 * ay)
        return 4;
    return sy == -1 ? 5 : 3;
}

// With no rim side set, no direction qualifies.
int16_t CUserTableWizard::IsRimDirection(int d) const
{
    if (IsUprightRim(m_rimSide))
        return d == 6 || d == 2;
    if (IsLevelRim(m_rimSide))
        return d == 4 || d == 0;
    return 0;
}

int16_t CUserTableWizard::FitsRim(CPoint16 point, CRect16 rect) const
{
    const bool upright = IsUprightRim(m_rimSide);
    if (mGridPlacement) {
        const int cell =
            upright ? (point.y - kGridOrigin.y) / kGridCell : (point.x - kGridOrigin.x) / kGridCell;
        if (cell < 0 || cell >= kGridCells)
            return 0;
    }
    // Only the axis along the rim is compared, because across it the source may reach beyond the
    // table.
    if (upright)
        return mTableRect.top <= rect.top && rect.bottom <= mTableRect.bottom;
    return mTableRect.left <= rect.left && rect.right <= mTableRect.right;
}

int16_t CUserTableWizard::FitsGrid(CPoint16 point) const
{
    return !mGridPlacement || IsPointInRectInclusive(point, &kGridPlacementRect);
}

// --- the free-place search --------------------------------------------------------------

int16_t CUserTableWizard::OverlapsOthers(CObstacle* part, CRect16 at, CRect16* hitRect,
                                         CPoint16* hitPos)
{
    CRect16 test = part->GetBounds();
    CPoint16 origin = part->GetTopLeft();
    // An empty rectangle tests the part where it stands. Otherwise the sprite's origin moves as
    // far as the bounds do, so the pixels are compared at the proposed place without moving the
    // part.
    if (at != test && !at.IsEmpty()) {
        origin = origin + (TopLeft(at) - TopLeft(test));
        test = at;
    }
    for (const auto* list : {&mObjects, &mSources}) {
        for (CObstacle* other : *list) {
            if (other == part)
                continue;
            // Bounds are compared first, since they rule out most parts before the costly pixel
            // test. The first part that meets is reported; without one, hitRect and hitPos stay
            // unwritten.
            const CRect16 meet = test.Intersect(other->GetBounds());
            if (meet.IsEmpty())
                continue;
            if (!PixelsMeet(part->GetMainSpriteId(), origin, other->GetMainSpriteId(),
                            other->GetTopLeft(), meet))
                continue;
            *hitRect = other->GetBounds();
            *hitPos = LabToScreen(other->GetPosition());
            return 1;
        }
    }
    return 0;
}

// Returns 0 and leaves *point alone if the part overlaps nothing. Otherwise it searches outwards
// from the blocking part and writes *point whether or not a place was found, so g_TraceStatus must
// be read as well.
int16_t CUserTableWizard::DropObject(CObstacle* part, CPoint16* point)
{
    // A turn whose search failed must not leave its verdict to the next drop.
    g_TraceStatus = int32_t(TraceStatus::Normal);
    CRect16 hitRect;
    CPoint16 hitPos(0, 0);
    const int16_t overlap = OverlapsOthers(part, kEmptyRect, &hitRect, &hitPos);
    if (!overlap)
        return 0;
    const bool rim = IsRimSource(part);
    const int rings = rim ? kRingsForRim : kRings;
    CRect16 r = part->GetBounds();
    CPoint16 p = LabToScreen(part->GetPosition());
    const CPoint16 off = p - TopLeft(r);
    int16_t w = kGridCell;
    int16_t h = kGridCell;
    if (mGridPlacement) {
        // If the blocking part lies off the table, the search is centred on the dropped part's own
        // position instead.
        if (!IsLightSource(part) && !IsPointInRectInclusive(hitPos, &kTableRect))
            hitPos = p;
        // With the grid on, SnapOrClamp does not read its bounds, so an empty rectangle will do.
        const CPoint16 g = SnapOrClamp(kEmptyRect, hitPos);
        hitRect.Offset(g - hitPos);
        hitPos = g;
        r.Offset(g - p);
    } else {
        // Off the grid, one step is both half sizes plus 1, enough to set the two side by side. A
        // blocker 40 wide and a part 20 wide give 20 + 1 + 10 = 31. The part's rectangle is then
        // centred on the blocker as the starting point.
        const int16_t hw = int16_t((hitRect.right - hitRect.left) / 2);
        const int16_t hh = int16_t((hitRect.bottom - hitRect.top) / 2);
        const int16_t pw = int16_t((r.right - r.left) / 2);
        const int16_t ph = int16_t((r.bottom - r.top) / 2);
        w = int16_t(hw + 1 + pw);
        h = int16_t(hh + 1 + ph);
        r.Offset(CPoint16(int16_t(hitRect.left + hw - (r.left + pw)),
                          int16_t(hitRect.top + hh - (r.top + ph))));
    }
    // Centring on the blocker can pull a source off its edge, so it is put back on the rim before
    // the start direction is chosen.
    if (rim) {
        const CPoint16 q = TopLeft(r) + off;
        const CPoint16 onRim = PlaceOnRim(part, q);
        r.Offset(onRim - q);
        p = onRim;
    }
    // A point source is passed as a plane, so that StartDirection considers all eight directions
    // and not just those along a rim.
    const int classCode =
        part->GetType() == optics::kPointSourceType ? int(ClassCode::Plane) : part->GetClassCode();
    const int d0 = StartDirection(classCode, p, hitPos);
    const CPoint16 spriteOffset = part->GetSpriteOffset();
    CRect16 r2 = r;
    bool found = false;
    // Each try goes k steps in direction d1 and then one more in d2. At k 0 the first move is
    // nothing, so a single d1 covers the eight neighbours. With k 2 and both directions 0, the
    // part lands three steps to the right.
    for (int k = 0; k < rings && !found; ++k) {
        for (int i = 0; i < 8 && !found && (k > 0 || i == 0); ++i) {
            const int d1 = (d0 + i) % 8;
            const CRect16 r1 = r.OffsetBy(DirectionOffset(k, d1, w, h));
            for (int j = 0; j < 8 && !found; ++j) {
                const int d2 = (d1 + j) % 8;
                r2 = r1.OffsetBy(DirectionOffset(1, d2, w, h));
                bool candidate;
                // The union equals the table rectangle only if r2 lies wholly inside it. A rim
                // source is instead checked along its edge, and both moves must follow that edge.
                if (!rim)
                    candidate = kTableRect.Union(r2) == kTableRect && FitsGrid(TopLeft(r2) + off);
                else
                    candidate = FitsRim(TopLeft(r2) + spriteOffset, r2) && IsRimDirection(d1) &&
                                IsRimDirection(d2);
                CRect16 ignoredRect;
                CPoint16 ignoredPos;
                if (candidate && !OverlapsOthers(part, r2, &ignoredRect, &ignoredPos))
                    found = true;
            }
        }
    }
    if (!found)
        g_TraceStatus = int32_t(TraceStatus::PlacementFailed);
    *point = TopLeft(r2) + off;
    // Snapped once more so that the final position is exactly on a grid line.
    if (mGridPlacement && !rim)
        *point = SnapOrClamp(r2, *point);
    return overlap;
}

// --- hover ---------------------------------------------------------------------------------

int16_t CUserTableWizard::HoverQuery(int16_t tolerant, int16_t* shape, int16_t* hoverId)
{
    const CPoint16 m = GetMousePos();
    const bool onTable = IsPointInRectInclusive(m, &kTableRect);
    // The order of these checks sets the priority: probe, carrying, turning, overlay, then the
    // parts. In probe mode the call also moves the probe itself.
    if (m_toolMode == kToolModeProbe) {
        *shape = kCursorProbe;
        *hoverId = -1;
        if (onTable)
            UpdateProbe(m);
        else if (!IsGhostActive())
            ShowProbeOffTable(m);
        return 1;
    }
    if (m_heldObject || LabBinIsCarrying()) {
        *shape = kCursorClosedHand;
        return 1;
    }
    if (m_rotating) {
        *shape = kCursorTurn;
        return 1;
    }
    // Over the table, the overlay hides the parts from the mouse. The result is 1, but neither
    // *shape nor *hoverId is written.
    if (IsOverlayOn() && onTable)
        return 1;
    CObstacle* hit = nullptr;
    bool onHandle = false;
    // Sources are tested wherever the mouse is, because they can rest outside the table rectangle.
    // Objects are tested only over it.
    for (CObstacle* s : mSources)
        if (s->HitTest(m, tolerant)) {
            hit = s;
            break;
        }
    if (!hit && onTable) {
        for (CObstacle* e : mObjects) {
            // The handle comes before the body, so a handle lying over its own part offers the
            // turn and not the grab.
            if (e->HitHandle(m)) {
                hit = e;
                onHandle = true;
                break;
            }
            if (e->HitTest(m, tolerant)) {
                hit = e;
                break;
            }
        }
    }
    if (!hit) {
        *hoverId = -1;
        return 0;
    }
    // A fixed part's handle leaves *shape as it was. The id packs three values: type 4, colour 2
    // and one required hit give 4 + 60 + 900 = 964. Type and colour must both stay below 30 for
    // ids to remain distinct.
    if (onHandle) {
        if (hit->GetMode() != kPartFixed)
            *shape = kCursorTurn;
    } else {
        *shape = hit->GetMode() == kPartFree ? kCursorOpenHand : kCursorFixed;
    }
    *hoverId = int16_t(hit->GetType() + 30 * hit->GetColour() + 900 * hit->GetRequiredHits());
    return 1;
}
