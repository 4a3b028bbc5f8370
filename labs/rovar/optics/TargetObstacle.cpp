/*
 * Counts the ray hits a target receives and shows the outcome with two anims, the main one for the
 * target's picture and another in front of it for the dots. Hits pass through RecordHit, which
 * keeps the matching and wrong counts, and the display methods turn those counts and the received
 * colours into sprites. ResetHits has to run between traces or the counts add up. The shared dot
 * table has to be loaded before the required hits are set, because the full pattern's sprite is
 * looked up then and kept.
 */
#include "labs/rovar/optics/TargetObstacle.h"

#include "engine/media/AnimOps.h"
#include "engine/media/CResMgr.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/EResources.h"
#include "labs/rovar/LabConstants.h"
#include "labs/rovar/optics/ObstacleHost.h"
#include "labs/rovar/optics/ShapeTables.h"
#include "labs/rovar/optics/Side.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

std::unique_ptr<std::vector<std::pair<int16_t, int16_t>>> g_dotTable;

uint8_t ValidTargetColour(uint8_t colour)
{
    return colour >= 1 && colour <= kAnyColour ? colour : kAnyColour;
}

} // namespace

bool LoadTargetDotTable(std::string* error)
{
    // The old table goes first, so a failed load leaves none. Parsing fills a local table that is
    // published only on success.
    FreeTargetDotTable();
    auto table = std::make_unique<std::vector<std::pair<int16_t, int16_t>>>();
    bool ok = false;
    {
        const CResourceCopy copy(kResTypeIntList, optics::kTargetDotTableId);
        ok = optics::ParseShortPairItem(static_cast<const uint8_t*>(copy.Data()), copy.Size(),
                                        *table, error);
    }
    if (ok)
        g_dotTable = std::move(table);
    return ok;
}

void FreeTargetDotTable()
{
    g_dotTable.reset();
}

void ClearTargetDotTable()
{
    g_dotTable.reset();
}

bool IsTargetDotTableLoaded()
{
    return g_dotTable != nullptr;
}

// The copy keeps the places of the dots but starts unlit, with no hits and no dot anim, so two
// targets never dispose of the same anim. The pattern sprite is looked up again because its range
// depends on m_createdInBin.
CTargetObstacle::CTargetObstacle(const CTargetObstacle& other)
    : CObstacle(other), m_colour(other.m_colour), m_required(other.m_required)
{
    std::copy(std::begin(other.m_dots), std::end(other.m_dots), std::begin(m_dots));
    int mask = 0;
    for (int16_t slot : m_dots)
        if (slot >= 0)
            mask |= 1 << slot;
    m_fullPattern = m_required > 0 ? PatternSprite(mask) : kNoSprite;
}

CTargetObstacle::~CTargetObstacle()
{
    if (m_dotAnim)
        DisposeAnim(m_dotAnim);
}

// Takes the sprite for angle 0 whatever the target's angle; colour 3 adds 2 to it.
int16_t CTargetObstacle::RotationSprite()
{
    return static_cast<int16_t>(GetSpriteForAngle(0.0f) + m_colour - 1);
}

void CTargetObstacle::InitTarget(int32_t type, CPoint16 point, float angle, float angleStep,
                                 uint8_t colour, int16_t label, int16_t requiredHits)
{
    m_colour = ValidTargetColour(colour);
    CObstacle::Init(type, point, angle, angleStep, label);
    m_classCode = static_cast<int32_t>(ClassCode::Target);
    if (!m_dotAnim)
        m_dotAnim = NewAnim(0, 0, kNoSprite);
    SetRequiredHits(requiredHits);
    m_pictureId = static_cast<int16_t>(GetSpriteForAngle(angle) + m_colour - 1);
}

void CTargetObstacle::InitTargetAt(int32_t type, CPoint16 screenPoint, float angleStep,
                                   uint8_t colour)
{
    m_colour = ValidTargetColour(colour);
    CObstacle::InitAt(type, screenPoint, angleStep);
    m_classCode = static_cast<int32_t>(ClassCode::Target);
    if (!m_dotAnim)
        m_dotAnim = NewAnim(0, 0, kNoSprite);
    SetAnimClipRect(m_dotAnim, &kBinWindowRect);
    SetRequiredHits(0);
    m_pictureId = static_cast<int16_t>(GetBaseSprite() + m_colour - 1);
    UpdateBounds();
}

// Needs a target whose m_dotAnim is null, as the copy constructor leaves it, since the pointer is
// overwritten.
void CTargetObstacle::RebuildAfterCopy(CPoint16 screenPoint)
{
    CObstacle::RebuildAfterCopy(screenPoint);
    m_dotAnim = NewAnim(0, 0, kNoSprite);
}

int16_t CTargetObstacle::MoveAndSetAngle(CPoint16 point, float angle)
{
    const int16_t moved = CObstacle::MoveAndSetAngle(point, angle);
    m_pictureId = RotationSprite();
    return moved;
}

void CTargetObstacle::PlaceHandles()
{
    m_handle1 = kNoPoint;
    m_handle2 = kNoPoint;
}

void CTargetObstacle::BuildSides()
{
    // The old side has to go before m_sides[0] is overwritten. Without a shape record the target
    // has no side for a ray to meet.
    DeleteSides();
    const optics::ShapeRecord* record =
        GetShapeRecord(FindShapeRecord(static_cast<int16_t>(m_type), 0));
    if (record)
        m_sides[0] = new CCircleSide(record, this, 45.0f, GetParam4());
}

void CTargetObstacle::SetColour(uint8_t colour)
{
    m_colour = ValidTargetColour(colour);
}

// --- dots ---------------------------------------------------------------------------

int16_t CTargetObstacle::PatternSprite(int mask) const
{
    // Each pattern has two sprites: value 7 is 6307 on the table and 6347 in the bin.
    const int16_t value =
        g_dotTable ? LookupShortPair(*g_dotTable, static_cast<int16_t>(mask)) : -1;
    return static_cast<int16_t>(value + (m_createdInBin ? kDotSpritesInBin : kDotSpritesOnTable));
}

void CTargetObstacle::SetRequiredHits(int16_t n)
{
    // The pattern has five places; more hits than that cannot be shown.
    n = std::clamp<int16_t>(n, 0, kMaxRequiredHits);
    // An unchanged number keeps the dots where they are instead of picking new places.
    if (n == m_required)
        return;
    m_required = n;
    ChooseDotSlots();
}

// Each picked place is a bit number: places 4 and 1 give the mask 16 + 2 = 18. Entries past
// m_required stay -1, which the other mask loops skip.
void CTargetObstacle::ChooseDotSlots()
{
    std::fill(std::begin(m_dots), std::end(m_dots), int16_t(-1));
    if (m_required == 0) {
        m_fullPattern = kNoSprite;
        return;
    }
    CRandomPicker picker;
    picker.SetRange(0, 5, 5);
    int mask = 0;
    for (int16_t i = 0; i < m_required; ++i) {
        m_dots[i] = picker.Pick();
        mask |= 1 << m_dots[i];
    }
    m_fullPattern = PatternSprite(mask);
}

// Takes the first k of the chosen places, so the dots left are part of the full pattern: places 4,
// 1 and 2 with k = 2 give mask 18. A zero or negative k gives mask 0.
void CTargetObstacle::SetRemainingDots(int16_t k)
{
    int mask = 0;
    for (int16_t i = 0; i < k && i < kMaxRequiredHits; ++i)
        if (m_dots[i] >= 0)
            mask |= 1 << m_dots[i];
    m_remainingPattern = PatternSprite(mask);
}

void CTargetObstacle::ShowDots()
{
    AnimAddSetSprite(m_dotAnim, m_fullPattern);
}

void CTargetObstacle::HideDots()
{
    AnimAddSetSprite(m_dotAnim, kNoSprite);
}

// --- hits ---------------------------------------------------------------------------

void CTargetObstacle::RecordHit(const CTargetHit& hit, bool matching)
{
    // Two hits are the same when their directions agree and their points differ by at most one in
    // x and in y, which absorbs rounding.
    auto same = [&](const CTargetHit& r) {
        return std::fabs(r.direction.x - hit.direction.x) < 0.000001 &&
               std::fabs(r.direction.y - hit.direction.y) < 0.000001 &&
               std::abs(r.point.x - hit.point.x) <= 1 && std::abs(r.point.y - hit.point.y) <= 1;
    };
    auto it = std::find_if(m_hits.begin(), m_hits.end(), same);
    if (it == m_hits.end()) {
        if (matching)
            ++m_matching;
        else
            ++m_wrong;
        m_changed = 1;
        m_hits.push_front(hit);
    } else {
        // Copied before the erase, which invalidates the iterator. The first hit's point and
        // direction are kept.
        CTargetHit record = *it;
        m_hits.erase(it);
        const uint8_t merged = static_cast<uint8_t>(record.colour | hit.colour);
        // Colours are bit masks, so light joining at one spot can change the verdict. With target
        // colour 3, a hit of colour 1 counts as wrong; colour 2 at the same spot merges to 3 and
        // makes it matching; a further 4 merges to 7 and makes it wrong again. For an any-colour
        // target the counts stay as they are.
        if (m_colour != kAnyColour && record.colour == m_colour && merged != m_colour) {
            ++m_wrong;
            --m_matching;
        } else if (m_colour != kAnyColour && record.colour != m_colour && merged == m_colour) {
            --m_wrong;
            ++m_matching;
        }
        record.colour = merged;
        m_hits.push_front(record);
    }
    m_received = static_cast<uint8_t>(m_received | hit.colour);
}

void CTargetObstacle::AddMatchingHit(const CTargetHit& hit)
{
    RecordHit(hit, true);
}

void CTargetObstacle::AddWrongHit(const CTargetHit& hit)
{
    RecordHit(hit, false);
}

void CTargetObstacle::ResetHits()
{
    m_matching = 0;
    m_wrong = 0;
    m_changed = 0;
    m_received = 0;
    m_hits.clear();
}

void CTargetObstacle::StampHoldStart()
{
    m_holdStart = TickCount();
}

// Over from the 100th tick after the stamp, and only if a hit was recorded since ResetHits.
int16_t CTargetObstacle::IsHoldOver() const
{
    return m_changed && TickCount() - m_holdStart >= kTargetHoldTicks ? 1 : 0;
}

// --- looks ---------------------------------------------------------------------------

void CTargetObstacle::SetLit(int16_t lit)
{
    // Clearing the flag changes no sprite by itself; the unlit look comes with the next
    // ResetDisplay or ShowPlaced.
    m_lit = lit;
    if (lit) {
        AnimAddSetSprite(m_mainAnim, static_cast<int16_t>(kTargetLitSprite + m_received));
        AnimAddSetSprite(m_dotAnim, kNoSprite);
    }
}

void CTargetObstacle::ShowTraceResult(int16_t flash)
{
    ClearAnimScript(m_mainAnim);
    AnimAddSetSprite(m_mainAnim, static_cast<int16_t>(kTargetLitSprite + m_received));
    AnimAddModuleEvent(m_mainAnim, kTargetHoldEvent);
    ClearAnimScript(m_dotAnim);
    // With exactly enough hits the dot script stays empty.
    if (m_matching == m_required)
        return;
    // Too many hits blink the full pattern three times, 20 ticks off and 20 on.
    if (m_matching > m_required) {
        if (flash)
            for (int i = 0; i < 3; ++i) {
                AnimAddSetSprite(m_dotAnim, kNoSprite);
                AnimAddWait(m_dotAnim, 20);
                AnimAddSetSprite(m_dotAnim, m_fullPattern);
                AnimAddWait(m_dotAnim, 20);
            }
    } else if (m_received == m_colour || m_colour == kAnyColour) {
        SetRemainingDots(static_cast<int16_t>(m_required - m_matching));
        AnimAddSetSprite(m_dotAnim, m_remainingPattern);
    }
}

void CTargetObstacle::RefreshDisplay()
{
    ClearAnimScript(m_mainAnim);
    AnimAddSetSprite(m_mainAnim, static_cast<int16_t>(kTargetLitSprite + m_received));
    AnimAddMoveTo(m_mainAnim, m_picturePos.x, m_picturePos.y);
    if (m_matching != m_required) {
        SetRemainingDots(static_cast<int16_t>(m_required - m_matching));
        AnimAddSetSprite(m_dotAnim, m_remainingPattern);
    }
}

void CTargetObstacle::ResetDisplay()
{
    if (m_binLook)
        return;
    ClearAnimScript(m_mainAnim);
    ClearAnimScript(m_dotAnim);
    AnimAddMoveTo(m_mainAnim, m_picturePos.x, m_picturePos.y);
    AnimAddMoveTo(m_dotAnim, m_picturePos.x, m_picturePos.y);
    AnimAddSetSprite(m_mainAnim,
                     m_lit ? static_cast<int16_t>(kTargetLitSprite + m_colour) : m_pictureId);
    ShowDots();
}

// A lit any-colour target shows the mix it received: colours 1 and 4 give 291 + 5 = 296. Clearing
// m_binLook lets ResetDisplay act again.
void CTargetObstacle::ShowPlaced()
{
    m_binLook = 0;
    int16_t sprite = m_pictureId;
    if (m_lit)
        sprite = static_cast<int16_t>(kTargetLitSprite +
                                      (m_colour == kAnyColour ? m_received : m_colour));
    AnimAddSetSprite(m_mainAnim, sprite);
    AnimAddMoveTo(m_mainAnim, m_picturePos.x, m_picturePos.y);
    UpdateBounds();
    if (!m_lit)
        ShowDots();
    AnimAddMoveTo(m_dotAnim, m_picturePos.x, m_picturePos.y);
}

void CTargetObstacle::ShowInBin()
{
    // Read before the base call, which may change it, so that the dots are hidden only on the
    // switch to the bin look.
    const bool wasInBin = m_binLook != 0;
    CObstacle::ShowInBin();
    if (!wasInBin)
        AnimAddSetSprite(m_dotAnim, kNoSprite);
}

// The dots are an anim of their own, so moves and waits given to the main anim are repeated for
// them, or the two would drift apart.
void CTargetObstacle::MoveSpriteBy(CPoint16 delta)
{
    CObstacle::MoveSpriteBy(delta);
    AnimAddMoveBy(m_dotAnim, delta.x, delta.y);
}

void CTargetObstacle::MoveSpriteTo(int16_t x, int16_t y)
{
    CObstacle::MoveSpriteTo(x, y);
    AnimAddMoveTo(m_dotAnim, x, y);
}

void CTargetObstacle::WaitForSignal(int16_t value)
{
    CObstacle::WaitForSignal(value);
    AnimAddInstruction(m_dotAnim, kAnimWaitSignal, static_cast<uint16_t>(value));
}

void CTargetObstacle::WaitTicks(int16_t ticks)
{
    CObstacle::WaitTicks(ticks);
    AnimAddWait(m_dotAnim, ticks);
}

// The dots go second, in front of the main anim's new place; the other way round they could end up
// behind the target.
void CTargetObstacle::PlaceSpriteAbove(CCorAnim* anim)
{
    AnimMoveInFront(m_mainAnim, anim);
    AnimMoveInFront(m_dotAnim, m_mainAnim);
}

void CTargetObstacle::BringToFront()
{
    CObstacle::BringToFront();
    AnimBringToFront(m_dotAnim);
}

void CTargetObstacle::PlaceAbove(CCorAnim* anim)
{
    AnimMoveInFront(m_mainAnim, anim);
    AnimMoveInFront(m_dotAnim, m_mainAnim);
}
