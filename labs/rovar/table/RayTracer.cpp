#include "engine/media/SoundApi.h"
#include "engine/runtime/CoreApi.h"
#include "labs/rovar/BeamSegment.h"
#include "labs/rovar/LabConstants.h"
#include "labs/rovar/optics/MixerObstacle.h"
#include "labs/rovar/optics/PlaneObstacle.h"
#include "labs/rovar/optics/Side.h"
#include "labs/rovar/optics/SourceObstacle.h"
#include "labs/rovar/optics/TargetObstacle.h"
#include "labs/rovar/table/TableWizard.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Nothing has stopped the trace: no overflow, no missing source.
bool StillTracing()
{
    return g_TraceStatus == int32_t(TraceStatus::Normal);
}

constexpr int16_t kTraceDoneSound = 900;
// The grid's cell, and how far beyond its box an element is filed: far more
// than the rounding of a hit point and the drift of walking the cells.
constexpr int kGridCell = 32;
constexpr int kGridMargin = 3;
constexpr int kGridMaxSpan = 2048;

// The wall or element met nearest at one step, as FindHit found it: the
// rays it sends on are made once it has won.
struct Candidate
{
    bool valid = false;
    CVector hit{0.0, 0.0};
    CPoint16 end{0, 0};
    int16_t side = 0;
    CObstacle* element = nullptr;
    int64_t index = -1;
    double lengthSquared = 0.0;
    // An element's hit rather than a wall's.
    bool isElement = false;
};

double LengthSquared(CPoint16 a, CPoint16 b)
{
    const double dx = double(a.x) - b.x;
    const double dy = double(a.y) - b.y;
    return dx * dx + dy * dy;
}

bool Differs(CVector a, CVector b, double by)
{
    return std::fabs(a.x - b.x) > by || std::fabs(a.y - b.y) > by;
}

uint8_t ColourOf(const CRay& r)
{
    return static_cast<uint8_t>(r.tag & 0xFF);
}

bool Is(int32_t result, RayResult what)
{
    return result == static_cast<int32_t>(what);
}

// How far from the ray's start a wall's or an element's hit must lie to count.
constexpr double kWallApart = 0.5;
constexpr double kElementApart = 0.000001;

// Nearest box first. The walls' few are put in order by hand; no two
// candidates are equal (each names another element), so any sort gives the
// one order.
using StepCandidate = CTableWizard::StepCandidate;
// The table's four walls, and a few more, are put in order on the stack.
constexpr size_t kFewCandidates = 8;

void SortCandidates(StepCandidate* first, size_t count)
{
    if (count > kFewCandidates) {
        std::sort(first, first + count);
        return;
    }
    for (size_t n = 1; n < count; ++n)
        for (size_t k = n; k > 0 && first[k] < first[k - 1]; --k)
            std::swap(first[k], first[k - 1]);
}

} // namespace

CTableWizard::BoxSource CTableWizard::SourceOf(const CObstacle& element)
{
    BoxSource source;
    source.taken = true;
    source.bounds = element.GetBounds();
    CDoubleRect& all = source.sides;
    bool& any = source.any;
    for (int slot = 0; slot < kMaxSides; ++slot) {
        const CSide* side = element.GetSide(slot);
        if (!side)
            continue;
        const CDoubleRect& b = side->GetBounds();
        if (!any) {
            all = b;
            any = true;
            continue;
        }
        all.left = std::min(all.left, b.left);
        all.right = std::max(all.right, b.right);
        all.bottom = std::min(all.bottom, b.bottom);
        all.top = std::max(all.top, b.top);
    }
    return source;
}

bool CTableWizard::BoxSource::operator==(const BoxSource& o) const
{
    // A NaN is never equal, so its box is always worked out again.
    const auto same = [](const CDoubleRect& a, const CDoubleRect& b) {
        return a.left == b.left && a.right == b.right && a.bottom == b.bottom && a.top == b.top;
    };
    return taken && o.taken && bounds == o.bounds && any == o.any && (!any || same(sides, o.sides));
}

CTableWizard::HitBox CTableWizard::BoxFrom(const BoxSource& source)
{
    HitBox box;
    box.grown = CrossingBounds(source.bounds);
    const CDoubleRect& all = source.sides;
    // An element without sides answers by its own rule: it is always asked.
    if (!source.any || std::isnan(all.left) || std::isnan(all.right) || std::isnan(all.bottom) ||
        std::isnan(all.top))
        return box;
    box.left = RoundToInt16(all.left);
    box.right = RoundToInt16(all.right);
    box.bottom = RoundToInt16(all.bottom);
    box.top = RoundToInt16(all.top);
    box.bounded = true;
    return box;
}

double CTableWizard::HitBox::LeastLengthSquared(CPoint16 start) const
{
    if (!bounded)
        return 0.0;
    // Rounding keeps order, so a hit inside the sides' bounds rounds inside
    // the rounded box.
    const int dx = start.x < left ? left - start.x : (start.x > right ? start.x - right : 0);
    const int dy = start.y < bottom ? bottom - start.y : (start.y > top ? start.y - top : 0);
    return double(dx) * dx + double(dy) * dy;
}

void CTableWizard::TakeHitBoxes()
{
    // A box is worked out again only where what it is made of has changed.
    const auto take = [](const std::vector<CObstacle*>& filed, std::vector<HitBox>& boxes,
                         std::vector<BoxSource>& sources) {
        boxes.resize(filed.size());
        sources.resize(filed.size());
        for (size_t i = 0; i < filed.size(); ++i) {
            const BoxSource now = SourceOf(*filed[i]);
            if (now == sources[i])
                continue;
            boxes[i] = BoxFrom(now);
            sources[i] = now;
        }
    };
    take(mObjects, mHitBoxes, mElementBoxSources);
    take(mWalls, mWallBoxes, mWallBoxSources);
    // A table traced again as it stands keeps its grid.
    if (mHitBoxes == mGrid.elementBoxes && mWallBoxes == mGrid.wallBoxes)
        return;
    TakeHitGrid();
    mGrid.elementBoxes = mHitBoxes;
    mGrid.wallBoxes = mWallBoxes;
}

void CTableWizard::TakeHitGrid()
{
    HitGrid& g = mGrid;
    g.columns = g.rows = 0;
    g.cellStart.clear();
    g.elements.clear();
    g.unbounded.clear();
    g.seen.assign(mHitBoxes.size(), 0);
    g.walk = 0;
    // The grid spans every box, the walls' included, with the margin.
    int left = 0, right = kLabTableSize.x, bottom = 0, top = kLabTableSize.y;
    for (const std::vector<HitBox>* boxes : {&mHitBoxes, &mWallBoxes})
        for (const HitBox& b : *boxes)
            if (b.bounded) {
                left = std::min<int>(left, b.left);
                right = std::max<int>(right, b.right);
                bottom = std::min<int>(bottom, b.bottom);
                top = std::max<int>(top, b.top);
            }
    left -= kGridMargin;
    bottom -= kGridMargin;
    right += kGridMargin;
    top += kGridMargin;
    // A part far off the table (its bounds clamped to the 16-bit range)
    // would make a grid of millions of cells: such a table is searched
    // element by element.
    if (right - left > kGridMaxSpan || top - bottom > kGridMaxSpan)
        return;
    g.left = left;
    g.bottom = bottom;
    g.columns = (right - left) / kGridCell + 1;
    g.rows = (top - bottom) / kGridCell + 1;
    const auto cellRange = [&](const HitBox& b, int& c0, int& c1, int& r0, int& r1) {
        c0 = (b.left - kGridMargin - left) / kGridCell;
        c1 = (b.right + kGridMargin - left) / kGridCell;
        r0 = (b.bottom - kGridMargin - bottom) / kGridCell;
        r1 = (b.top + kGridMargin - bottom) / kGridCell;
    };
    g.cellStart.assign(size_t(g.columns) * g.rows + 1, 0);
    for (uint32_t i = 0; i < mHitBoxes.size(); ++i) {
        const HitBox& b = mHitBoxes[i];
        if (!b.bounded) {
            g.unbounded.push_back(i);
            continue;
        }
        int c0, c1, r0, r1;
        cellRange(b, c0, c1, r0, r1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                ++g.cellStart[size_t(r) * g.columns + c + 1];
    }
    for (size_t n = 1; n < g.cellStart.size(); ++n)
        g.cellStart[n] += g.cellStart[n - 1];
    g.elements.resize(g.cellStart.back());
    std::vector<uint32_t> fill(g.cellStart.begin(), g.cellStart.end() - 1);
    // Each cell lists its elements in the order they are filed.
    for (uint32_t i = 0; i < mHitBoxes.size(); ++i) {
        const HitBox& b = mHitBoxes[i];
        if (!b.bounded)
            continue;
        int c0, c1, r0, r1;
        cellRange(b, c0, c1, r0, r1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                g.elements[fill[size_t(r) * g.columns + c]++] = i;
    }
}

void CTableWizard::TraceRays(int16_t playSound)
{
    TakeHitBoxes();
    mHitBoxesTaken = true;
    struct Untake
    {
        bool& taken;
        ~Untake() { taken = false; }
    } untake{mHitBoxesTaken};
    g_TraceStatus = static_cast<int32_t>(TraceStatus::Normal);
    ++mTraceCount;
    mTracedSteps = 0;
    if (mSources.empty()) {
        g_TraceStatus = static_cast<int32_t>(TraceStatus::NoSource);
        return;
    }
    const auto overflow = [] { return g_TraceStatus == int32_t(TraceStatus::Overflow); };
    for (CObstacle* source : mSources) {
        if (!StillTracing())
            break;
        static_cast<CSourceObstacle*>(source)->EmitRays();
        while (!mPendingRays.empty() && StillTracing()) {
            if (mPendingRays.size() > kMaxPendingRays) {
                g_TraceStatus = static_cast<int32_t>(TraceStatus::Overflow);
                DeleteQueue();
                break;
            }
            std::unique_ptr<CRay> ray = std::move(mPendingRays.front());
            mPendingRays.pop_front();
            TraceRay(ray.get(), 1, source);
        }
    }
    // The table is marked for redrawing once, when the rays are traced, and
    // before anything shows it.
    const auto showRays = [&] {
        if (mRaysUnshown)
            InvalidateScreenRect(&kTableRect);
        mRaysUnshown = false;
    };
    if (overflow()) {
        DeleteQueue();
        showRays();
        return;
    }
    for (int pass = 0; pass < mMixerCount - 1 && StillTracing(); ++pass)
        MixerPass(0);
    if (overflow()) {
        DeleteQueue();
        showRays();
        return;
    }
    if (mMixerCount != 0 && StillTracing())
        MixerPass(1);
    if (overflow())
        DeleteQueue();
    showRays();
    if (StillTracing()) {
        if (playSound)
            PlayConsecutiveSound(kTraceDoneSound, -1, 0);
        UpdateTargets();
        Delay(0);
    }
}

void CTableWizard::MixerPass(int16_t draw)
{
    for (CObstacle* e : mObjects)
        if (e->GetClassCode() == static_cast<int32_t>(ClassCode::Mixer))
            static_cast<CMixerObstacle*>(e)->EmitMixedRay();
    // Rays queued while walking join the tail and are reached in this walk;
    // the queue's rays do not move when it grows.
    for (size_t i = 0; i < mPendingRays.size(); ++i) {
        if (mPendingRays.size() > kMaxPendingRays) {
            g_TraceStatus = static_cast<int32_t>(TraceStatus::Overflow);
            break;
        }
        TraceRay(mPendingRays[i].get(), draw, nullptr);
        if (!StillTracing())
            break;
    }
    DeleteQueue();
}

std::unique_ptr<CBeamSegment> CTableWizard::NewSegment(const CRay& in, const CRay& out1,
                                                       const CRay& out2, CPoint16 start,
                                                       CPoint16 end, CObstacle* element,
                                                       int16_t side, int16_t entered)
{
    if (mSpareSegments.empty())
        return std::make_unique<CBeamSegment>(in, out1, out2, start, end, element, side, entered);
    std::unique_ptr<CBeamSegment> segment = std::move(mSpareSegments.back());
    mSpareSegments.pop_back();
    segment->Reset(in, out1, out2, start, end, element, side, entered);
    return segment;
}

// One ray's walk over the table, a step at a time: the search for the wall
// or element it meets first, its meeting with that part, and the keeping of
// the segment the step leaves. Its functions are inline, as they serve this
// file alone: the compiler may fold them into the trace's loop, which runs
// them for every step of every ray.
class CTableWizard::RayWalk
{
public:
    RayWalk(CTableWizard& table, const CRay& ray, int16_t draw, bool pointSource)
        : m_table(table), m_in(ray), m_draw(draw), m_pointSource(pointSource)
    {
    }
    RayWalk(const RayWalk&) = delete;
    RayWalk& operator=(const RayWalk&) = delete;

    // False when the ray meets no wall, which ends the walk.
    bool FindFirstHit();
    void MeetPart();
    // False when the walk ends with this step.
    bool KeepStep();

private:
    // What an element's box is tested against before the element is asked.
    struct ElementReach
    {
        CPoint16 from;
        CPoint16 to;
        const BackReach& back;
    };
    bool AskEntered();
    void AskWalls(const BackReach& back);
    void AskElements(const BackReach& back);
    bool WalkGrid(const ElementReach& reach);
    bool Worth(uint32_t i, const ElementReach& reach) const;
    void AskInOrder(StepCandidate* first, size_t count, const std::vector<CObstacle*>& filed,
                    bool elements);
    void Consider(const std::vector<CObstacle*>& filed, uint32_t i, bool elements);

    CTableWizard& m_table;
    CRay m_in;
    // The rays the step sends on: the first is kept in out1, the second is
    // out2 or none.
    CRay m_out1;
    CRay m_out2;
    const CRay* m_second = &kNoRay;
    CVector m_hit;
    // The element the ray entered at the previous step, whatever was kept.
    CObstacle* m_entered = nullptr;
    // Where the step starts, the part it meets first, and whether it enters
    // that part.
    CPoint16 m_start{0, 0};
    Candidate m_best;
    int16_t m_enters = 0;
    // The element the ray is inside answered the step itself.
    bool m_answered = false;
    const int16_t m_draw;
    const bool m_pointSource;
    std::vector<std::pair<CPoint16, CPoint16>> m_drawnFromPoint;
};

inline bool CTableWizard::RayWalk::FindFirstHit()
{
    m_start = CPoint16(m_in.origin);
    m_best.valid = false;
    m_enters = 0;
    m_answered = AskEntered();
    if (m_answered)
        return true;
    // The nearest hit wins and, of equal ones, the wall or element filed
    // first, a wall before any element; the order they are asked in does
    // not change which wins.
    const BackReach back(m_in);
    AskWalls(back);
    if (!m_best.valid)
        return false;
    AskElements(back);
    return true;
}

inline bool CTableWizard::RayWalk::AskEntered()
{
    if (!m_entered)
        return false;
    int16_t side = 0;
    const int32_t r = m_entered->InteractWithRay(&m_in, &m_out1, &m_out2, &m_hit, &side, 1);
    if (Is(r, RayResult::NoHit) || !Differs(m_hit, m_in.origin, 0.0))
        return false;
    m_best.valid = true;
    m_second = &kNoRay;
    m_best.hit = m_hit;
    m_best.end = CPoint16(m_hit);
    m_best.side = side;
    m_best.element = m_entered;
    m_enters = int16_t(Is(r, RayResult::Inside) ? 1 : 0);
    m_best.lengthSquared = LengthSquared(m_start, m_best.end);
    return true;
}

inline void CTableWizard::RayWalk::AskWalls(const BackReach& back)
{
    CTableWizard& t = m_table;
    const size_t wallCount = t.mWallBoxes.size();
    StepCandidate few[kFewCandidates];
    StepCandidate* walls = few;
    if (wallCount > kFewCandidates) {
        t.mStepCandidates.resize(wallCount);
        walls = t.mStepCandidates.data();
    }
    size_t count = 0;
    for (size_t i = 0; i < wallCount; ++i)
        if (!t.mWallBoxes[i].Behind(back))
            walls[count++] = {t.mWallBoxes[i].LeastLengthSquared(m_start), uint32_t(i)};
    AskInOrder(walls, count, t.mWalls, false);
}

inline void CTableWizard::RayWalk::AskElements(const BackReach& back)
{
    // Any element hit as near as the wall's beats it only by being nearer.
    m_best.index = -1;
    const ElementReach reach{LabToScreen(m_start), LabToScreen(m_best.end), back};
    if (WalkGrid(reach))
        return;
    CTableWizard& t = m_table;
    t.mStepCandidates.clear();
    for (uint32_t i = 0; i < t.mHitBoxes.size(); ++i)
        if (Worth(i, reach))
            t.mStepCandidates.push_back({t.mHitBoxes[i].LeastLengthSquared(m_start), i});
    AskInOrder(t.mStepCandidates.data(), t.mStepCandidates.size(), t.mObjects, true);
}

// An element is asked when its MayCross holds (on the bounds taken for the
// trace) and its box is no farther than the hit in hand.
inline bool CTableWizard::RayWalk::Worth(uint32_t i, const ElementReach& reach) const
{
    const HitBox& box = m_table.mHitBoxes[i];
    return MayCrossBounds(reach.from, reach.to, box.grown) && !box.Behind(reach.back) &&
           box.LeastLengthSquared(m_start) <= m_best.lengthSquared;
}

// Along the ray through the grid's cells: an element not met in the cells
// walked so far has every hit beyond them, so the walk ends where even the
// nearest such hit is farther than the hit in hand. False when the ray
// starts off the grid or has no direction, and the elements are asked
// without it.
inline bool CTableWizard::RayWalk::WalkGrid(const ElementReach& reach)
{
    HitGrid& g = m_table.mGrid;
    const std::vector<CObstacle*>& objects = m_table.mObjects;
    const double ox = m_in.origin.x, oy = m_in.origin.y;
    const double vx = m_in.direction.x, vy = m_in.direction.y;
    const double speed = std::sqrt(vx * vx + vy * vy);
    if (!std::isfinite(ox) || !std::isfinite(oy) || !std::isfinite(speed) || !(speed > 0.0))
        return false;
    const double fx = (ox - g.left) / kGridCell, fy = (oy - g.bottom) / kGridCell;
    if (!(fx >= 0.0 && fy >= 0.0 && fx < g.columns && fy < g.rows))
        return false;
    int cx = int(fx), cy = int(fy);
    const int stepX = vx > 0.0 ? 1 : (vx < 0.0 ? -1 : 0);
    const int stepY = vy > 0.0 ? 1 : (vy < 0.0 ? -1 : 0);
    constexpr double kNever = std::numeric_limits<double>::infinity();
    const double deltaX = stepX ? kGridCell / std::fabs(vx) : kNever;
    const double deltaY = stepY ? kGridCell / std::fabs(vy) : kNever;
    double nextX = stepX > 0   ? (g.left + double(cx + 1) * kGridCell - ox) / vx
                   : stepX < 0 ? (g.left + double(cx) * kGridCell - ox) / vx
                               : kNever;
    double nextY = stepY > 0   ? (g.bottom + double(cy + 1) * kGridCell - oy) / vy
                   : stepY < 0 ? (g.bottom + double(cy) * kGridCell - oy) / vy
                               : kNever;
    if (++g.walk == 0) {
        std::fill(g.seen.begin(), g.seen.end(), 0);
        g.walk = 1;
    }
    for (uint32_t i : g.unbounded)
        if (Worth(i, reach))
            Consider(objects, i, true);
    double entered = 0.0;
    while (true) {
        // The start and the hit each round by less than one unit.
        const double beyond = entered * speed - 3.0;
        if (beyond > 0.0 && beyond * beyond > m_best.lengthSquared)
            break;
        const size_t cell = size_t(cy) * g.columns + cx;
        for (uint32_t n = g.cellStart[cell]; n < g.cellStart[cell + 1]; ++n) {
            const uint32_t i = g.elements[n];
            if (g.seen[i] == g.walk)
                continue;
            g.seen[i] = g.walk;
            if (Worth(i, reach))
                Consider(objects, i, true);
        }
        if (nextX < nextY) {
            entered = nextX;
            nextX += deltaX;
            cx += stepX;
        } else {
            entered = nextY;
            nextY += deltaY;
            cy += stepY;
        }
        if (cx < 0 || cy < 0 || cx >= g.columns || cy >= g.rows || !std::isfinite(entered))
            break;
    }
    return true;
}

// Nearest box first; the asking ends at the first box farther than the hit
// in hand.
inline void CTableWizard::RayWalk::AskInOrder(StepCandidate* first, size_t count,
                                              const std::vector<CObstacle*>& filed, bool elements)
{
    SortCandidates(first, count);
    for (size_t n = 0; n < count; ++n) {
        if (m_best.valid && first[n].distance > m_best.lengthSquared)
            break;
        Consider(filed, first[n].index, elements);
    }
}

inline void CTableWizard::RayWalk::Consider(const std::vector<CObstacle*>& filed, uint32_t i,
                                            bool elements)
{
    CObstacle* e = filed[i];
    const int slot = e->FindHit(&m_in, &m_hit, 0);
    if (slot < 0 || !Differs(m_hit, m_in.origin, elements ? kElementApart : kWallApart))
        return;
    const CPoint16 end(m_hit);
    const double len = LengthSquared(m_start, end);
    if (m_best.valid &&
        !(len < m_best.lengthSquared || (len == m_best.lengthSquared && int64_t(i) < m_best.index)))
        return;
    m_best.valid = true;
    m_best.hit = m_hit;
    m_best.end = end;
    m_best.side = int16_t(slot);
    m_best.element = e;
    m_best.index = int64_t(i);
    m_best.lengthSquared = len;
    m_best.isElement = elements;
}

// The part met sends the ray on, and a filter, a mixer or a target takes
// what it needs of the ray.
inline void CTableWizard::RayWalk::MeetPart()
{
    CObstacle* met = m_best.element;
    if (!m_answered) {
        const int32_t r = met->AnswerHit(&m_in, &m_out1, &m_out2, m_best.hit, m_best.side, 0);
        m_second = &kNoRay;
        if (m_best.isElement && Is(r, RayResult::Inside)) {
            m_enters = 1;
        } else if (m_best.isElement && Is(r, RayResult::Passed)) {
            m_second = &m_out2;
            if (met->GetClassCode() == static_cast<int32_t>(ClassCode::Filter)) {
                const uint8_t passed = static_cast<CFilterObstacle*>(met)->Passes(ColourOf(m_in));
                if (passed == 0)
                    m_out1 = kNoRay;
                else
                    m_out1.tag = passed;
            }
        }
    }
    if (met->GetClassCode() == static_cast<int32_t>(ClassCode::Filter) &&
        met->GetType() == optics::kSplittingMirrorType && !IsNoRay(*m_second))
        m_table.QueueRay(std::make_unique<CRay>(*m_second));
    if (met->GetClassCode() == static_cast<int32_t>(ClassCode::Mixer))
        static_cast<CMixerObstacle*>(met)->AddColour(ColourOf(m_in));
    if (met->GetClassCode() == static_cast<int32_t>(ClassCode::Target) && m_draw) {
        auto* target = static_cast<CTargetObstacle*>(met);
        CTargetHit h;
        h.colour = ColourOf(m_in);
        h.point = m_best.end;
        h.direction = m_in.direction;
        if (h.colour == target->GetColour() || target->GetColour() == kAnyColour)
            target->AddMatchingHit(h);
        else
            target->AddWrongHit(h);
    }
}

inline bool CTableWizard::RayWalk::KeepStep()
{
    CTableWizard& t = m_table;
    CObstacle* met = m_best.element;
    auto segment =
        t.NewSegment(m_in, m_out1, *m_second, m_start, m_best.end, met, m_best.side, m_enters);
    m_in = m_out1;
    m_entered = m_enters ? met : nullptr;
    // A point source's ray that runs again over a segment it has drawn ends
    // there.
    bool repeated = false;
    if (m_draw && m_pointSource) {
        const auto ends = std::make_pair(segment->GetStart(), segment->GetEnd());
        for (const auto& seen : m_drawnFromPoint)
            repeated = repeated || (seen.first == ends.first && seen.second == ends.second);
        if (!repeated)
            m_drawnFromPoint.push_back(ends);
    }
    if (m_draw && !repeated) {
        if (t.mSurfaceSprite >= 0)
            segment->Draw(t.mSurfaceSprite);
        t.AddSegment(std::move(segment));
    } else {
        t.mSpareSegments.push_back(std::move(segment));
    }
    // The estimate is checked after every kept segment, the last of a ray
    // included, so that a table of short rays cannot run past the limit.
    if (t.IsFull()) {
        g_TraceStatus = static_cast<int32_t>(TraceStatus::Overflow);
        return false;
    }
    return !repeated && !IsNoRay(m_in);
}

void CTableWizard::TraceRay(const CRay* ray, int16_t draw, CObstacle* source)
{
    if (!ray || IsNoRay(*ray))
        return;
    if (!mHitBoxesTaken)
        TakeHitBoxes();
    const bool pointSource = source && source->GetType() == optics::kPointSourceType;
    RayWalk walk(*this, *ray, draw, pointSource);
    for (int step = 0; step < kMaxRaySteps; ++step) {
        ++mTracedSteps;
        if (!walk.FindFirstHit())
            break;
        walk.MeetPart();
        if (!walk.KeepStep())
            break;
    }
    if (mHitBoxesTaken)
        mRaysUnshown = true;
    else
        InvalidateScreenRect(&kTableRect);
}
