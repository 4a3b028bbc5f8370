/*
 * Owns what lies on the optical table: parts, light sources, walls, beam segments and the surface
 * sprite the beams are drawn into. Init comes first and makes the surface and walls; after that
 * AddObject and RemoveObject move elements in and out of the lists, which hold owning raw
 * pointers. Both keep the mixer and target counts and the storage estimate in step with the lists,
 * and IsFull judges the table by that estimate. ClearRays takes the drawn beams away, while Reset
 * takes the parts and sources.
 */
#include "labs/rovar/table/TableWizard.h"

#include "engine/media/ResTypes.h"
#include "engine/media/SoundApi.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/DrawingHelpers.h"
#include "framework/SpriteGlue.h"
#include "labs/rovar/BeamSegment.h"
#include "labs/rovar/LabConstants.h"
#include "labs/rovar/optics/PlaneObstacle.h"
#include "labs/rovar/optics/TargetObstacle.h"
#include "labs/rovar/render/BeamRasterizer.h"

#include <algorithm>

int32_t g_TraceStatus = int32_t(TraceStatus::Normal);

namespace {

// Adding, removing and recounting all use this figure, so they cancel out only as long as an
// element's own storage size stays the same while it is filed.
uint32_t StorageOf(const CObstacle* e)
{
    return e->GetStorageSize() + kElementStorage;
}

void DeleteAll(std::vector<CObstacle*>& list)
{
    for (CObstacle* e : list)
        delete e;
    list.clear();
}

} // namespace

CTableWizard::~CTableWizard()
{
    DeleteAll(mObjects);
    DeleteAll(mSources);
    DeleteAll(mWalls);
    mSegments.clear();
    mPendingRays.clear();
    // The animation goes before the sprite it shows.
    if (mSurfaceAnim)
        DisposeAnim(mSurfaceAnim);
    if (mSurfaceSprite > 0)
        DisposeSprite(mSurfaceSprite);
}

void CTableWizard::Init(const CRect16& rect)
{
    mTableRect = rect;
    CRect16 grown = kTableRect;
    // The negative inset makes the surface 10 pixels larger on every side, so the table's corner
    // lies at column 10, row 10 of the sprite. The clip rectangle below keeps the margin off the
    // screen.
    CPoint16 margin(-kSurfaceMargin, -kSurfaceMargin);
    grown.Inset(margin);
    mSurfaceSprite = NewSprite(static_cast<int16_t>(grown.right - grown.left),
                               static_cast<int16_t>(grown.bottom - grown.top), 1);
    if (mSurfaceSprite > 0) {
        mSurfaceAnim = NewAnim(grown.left, grown.top, mSurfaceSprite);
        SetAnimClipRect(mSurfaceAnim, &kTableRect);
        AnimSendToBack(mSurfaceAnim);
    } else {
        // Without a surface the beams are traced but not drawn.
        mSurfaceSprite = -1;
    }
    // One wall per quarter turn. Reset does not remove them and a second Init would add four more,
    // so Init is called once per table.
    for (float angle : {270.0f, 180.0f, 90.0f, 0.0f}) {
        auto wall = std::make_unique<CPlaneObstacle>();
        wall->Init(20, ScreenToTable(kNoPoint), angle, 90.0f, 0);
        AddObject(std::move(wall));
    }
    mGridPlacement = 0;
    mMixerCount = 0;
    mTargetCount = 0;
    mTraceCount = 0;
    InvalidateScreenRect(&kTableRect);
}

// Sums the estimate afresh from the lists, where the other methods only adjust it. Spare segments
// are not counted.
void CTableWizard::RecountStorage()
{
    uint32_t total = 0;
    for (const auto* list : {&mObjects, &mSources, &mWalls})
        for (const CObstacle* e : *list)
            total += StorageOf(e);
    mStorageBytes = total + kSegmentStorage * uint32_t(mSegments.size());
}

// Deletes the parts and sources, so pointers to them held elsewhere are dead afterwards. Beams
// already drawn stay until ClearRays.
void CTableWizard::Reset()
{
    DeleteAll(mObjects);
    DeleteAll(mSources);
    mMixerCount = 0;
    mTargetCount = 0;
    // The walls and any segments still count: a later ClearRays must not
    // take the estimate below zero.
    RecountStorage();
}

void CTableWizard::AddObject(std::unique_ptr<CObstacle> element)
{
    if (!element)
        return;
    // The unique_ptr keeps ownership until the end, so an element is still freed if a list cannot
    // grow.
    CObstacle* e = element.get();
    // The order of the tests matters: light sources are told by class code first, then walls by
    // type, and what is left goes to the parts. Only parts are counted as mixers or targets.
    if (e->GetClassCode() == static_cast<int32_t>(ClassCode::LightSource)) {
        mSources.push_back(e);
    } else if (e->GetType() == optics::kWallType) {
        mWalls.push_back(e);
    } else {
        mObjects.push_back(e);
        if (e->GetType() == optics::kMixerType)
            ++mMixerCount;
        if (e->GetType() == optics::kTargetType)
            ++mTargetCount;
    }
    mStorageBytes += StorageOf(e);
    // Filed: the lists own it from here on.
    element.release();
}

std::unique_ptr<CObstacle> CTableWizard::RemoveObject(CObstacle* e)
{
    // The pointer is only compared until it is found, so null or an element of another table
    // simply gives null back.
    for (auto* list : {&mObjects, &mSources, &mWalls}) {
        auto it = std::find(list->begin(), list->end(), e);
        if (it == list->end())
            continue;
        list->erase(it);
        if (list == &mObjects && e->GetType() == optics::kMixerType)
            --mMixerCount;
        if (list == &mObjects && e->GetType() == optics::kTargetType)
            --mTargetCount;
        // The subtraction stops at zero, as the unsigned estimate would otherwise wrap to a huge
        // value and make IsFull true.
        mStorageBytes -= std::min(mStorageBytes, StorageOf(e));
        return std::unique_ptr<CObstacle>(e);
    }
    return nullptr;
}

void CTableWizard::ClearRays()
{
    const BeamSurface s = LockBeamSurface(mSurfaceSprite);
    if (s.bits) {
        // The last column to wipe, inclusive. For a table 400 wide the surface is 420 wide and
        // columns 10 to 410 are cleared; the fill below adds 1 because its end is exclusive.
        const int right =
            std::min(s.width - 1, kTableRect.right - kTableRect.left + kSurfaceMargin);
        const int bottom =
            std::min(s.height - 1, kTableRect.bottom - kTableRect.top + kSurfaceMargin);
        for (int y = kSurfaceMargin; y <= bottom; ++y)
            std::fill(s.bits + size_t(y) * s.pitch + kSurfaceMargin,
                      s.bits + size_t(y) * s.pitch + right + 1, uint8_t(0));
    }
    ReleaseBeamSurface(mSurfaceSprite);
    InvalidateScreenRect(&kTableRect);
    // The estimate falls by the full share of each segment although the objects live on as spares.
    const uint32_t drawn = kSegmentStorage * uint32_t(mSegments.size());
    mStorageBytes -= std::min(mStorageBytes, drawn);
    for (std::unique_ptr<CBeamSegment>& segment : mSegments)
        mSpareSegments.push_back(std::move(segment));
    mSegments.clear();
}

void CTableWizard::UpdateTargets()
{
    for (CObstacle* e : mObjects) {
        if (e->GetClassCode() != static_cast<int32_t>(ClassCode::Target))
            continue;
        auto* target = static_cast<CTargetObstacle*>(e);
        // A target is lit once and this pass never calls SetLit to put it out. One lit here is not
        // refreshed as well in the same pass.
        if (target->IsSatisfied() && !target->IsLit())
            target->SetLit(1);
        else if (target->IsChanged())
            target->RefreshDisplay();
    }
}

void CTableWizard::ShowAllPlaced()
{
    for (CObstacle* e : mObjects)
        e->ShowPlaced();
    for (CObstacle* e : mSources)
        e->ShowPlaced();
}

void CTableWizard::ShowAllInBin()
{
    for (CObstacle* e : mObjects)
        e->ShowInBin();
    for (CObstacle* e : mSources)
        e->ShowInBin();
}

void CTableWizard::BringAllToFront()
{
    // Each call puts its element above those before it, so going backwards leaves the first of the
    // list on top. Sources come second and end up above all parts.
    for (auto it = mObjects.rbegin(); it != mObjects.rend(); ++it)
        (*it)->BringToFront();
    for (auto it = mSources.rbegin(); it != mSources.rend(); ++it)
        (*it)->BringToFront();
}

CObstacle* CTableWizard::FindObjectByLabel(int16_t n) const
{
    // Sources are not searched. When several parts share a label the last one filed wins, and null
    // means none has it.
    CObstacle* found = nullptr;
    for (CObstacle* e : mObjects)
        if (e->GetLabel() == n)
            found = e;
    return found;
}

void CTableWizard::CollectMode2Objects(std::vector<CObstacle*>& out) const
{
    // Adds to what the caller's list already holds, without clearing it.
    for (CObstacle* e : mObjects)
        if (e->GetMode() == kPartTurnOnly)
            out.push_back(e);
}

CPoint16 CTableWizard::ClampPlacement(CPoint16 p, CObstacle* e) const
{
    // The angle is cut to a whole number and must be a quarter turn: 89.9 would become 89, match
    // no case and leave the point as it was. A quarter turn fixes one coordinate to a side of the
    // snap rectangle.
    const int a = static_cast<int>(e->GetAngle());
    switch (a) {
    case 0:
        p.x = kSourceSnapRect.left;
        break;
    case 90:
        p.y = kSourceSnapRect.bottom;
        break;
    case 180:
        p.x = kSourceSnapRect.right;
        break;
    case 270:
        p.y = kSourceSnapRect.top;
        break;
    default:
        return p;
    }
    const CPoint16 off = e->GetSpriteOffset();
    const CPoint16 size = GetSpriteExtent(e->GetMainSpriteId());
    // The other coordinate is moved only as far as the sprite needs to fit on the table. With the
    // table's bottom at 400 and a sprite 40 high whose offset is 20, y 390 would reach 410 and
    // becomes 380.
    if (a == 0 || a == 180) {
        if (p.y - off.y < kTableRect.top)
            p.y = static_cast<int16_t>(kTableRect.top + off.y);
        else if (p.y + (size.y - off.y) > kTableRect.bottom)
            p.y = static_cast<int16_t>(kTableRect.bottom - (size.y - off.y));
    } else {
        if (p.x - off.x < kTableRect.left)
            p.x = static_cast<int16_t>(kTableRect.left + off.x);
        else if (p.x + (size.x - off.x) > kTableRect.right)
            p.x = static_cast<int16_t>(kTableRect.right - (size.x - off.x));
    }
    return p;
}

void CTableWizard::QueueRay(std::unique_ptr<CRay> ray)
{
    if (ray)
        mPendingRays.push_back(std::move(ray));
}

void CTableWizard::AddSegment(std::unique_ptr<CBeamSegment> segment)
{
    mSegments.push_back(std::move(segment));
    mStorageBytes += kSegmentStorage;
}

void CTableWizard::FlashObjects(const int16_t* labelTable, size_t labelEntries, int16_t count,
                                int16_t ticks)
{
    constexpr size_t kMaxFlashed = 5;
    std::vector<CCorAnim*> anims;
    std::vector<int16_t> outlines;
    for (CObstacle* e : mObjects) {
        if (anims.size() == kMaxFlashed)
            break;
        const int16_t label = e->GetLabel();
        // Word 3 of an entry is its hint flag, so label 2 is looked up at word 7. Labels below 1
        // or past the table are passed over before the lookup.
        if (!labelTable || label < 1 || size_t(label) > labelEntries ||
            labelTable[size_t(label - 1) * kLabelEntryWords + 3] == 0)
            continue;
        CPoint16 corner = e->GetTopLeft();
        int16_t outline;
        if (e->GetType() == optics::kMirrorType) {
            outline = CompositeMask(e->GetMainSpriteId(), kOutlineBrush);
            corner -= CPoint16(2, 2);
        } else {
            outline = GrowMask(e->GetMainSpriteId(), kOutlineColour);
            corner -= CPoint16(4, 4);
        }
        // Starts without a sprite, so nothing shows until the script runs.
        CCorAnim* anim = NewAnim(corner.x, corner.y, kNoSpriteId);
        e->PlaceSpriteAbove(anim);
        // Each round shows and then hides the outline: a count of 3 with 10 ticks takes 60 ticks
        // and ends hidden.
        for (int16_t i = 0; i < count; ++i) {
            AnimAddSetSprite(anim, outline);
            AnimAddWait(anim, ticks);
            AnimAddSetSprite(anim, kNoSpriteId);
            AnimAddWait(anim, ticks);
        }
        anims.push_back(anim);
        outlines.push_back(outline);
    }
    // One wait serves all the animations, which is why they are all built first and blink
    // together.
    if (WaitAnimationsAndSoundsOrClick())
        DumpSounds();
    // The scripts name the outline sprites, so the animations are cleared and disposed of before
    // the sprites are.
    for (CCorAnim* anim : anims) {
        ClearAnimScript(anim);
        DisposeAnim(anim);
    }
    Delay(0);
    for (int16_t outline : outlines)
        if (outline != kNoSpriteId)
            DisposeSprite(outline);
    // Drops events that came in during the blinking, so that a click which cut it short does not
    // also act on the screen.
    FlushEvents(0xFFFF);
}
