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

#include <cmath>

namespace {

constexpr int16_t kTraceDoneSound = 900;

struct Candidate
{
    bool valid = false;
    CRay out1;
    CRay out2;
    CVector hit{0.0, 0.0};
    int16_t side = 0;
    CObstacle* element = nullptr;
    int16_t entered = 0;
    double lengthSquared = 0.0;
};

double RoundedLengthSquared(CPoint16 a, CVector hit)
{
    const CPoint16 b(hit);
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

} // namespace

void CTableWizard::TraceRays(int16_t playSound)
{
    g_TraceStatus = static_cast<int32_t>(TraceStatus::Normal);
    ++mTraceCount;
    mTracedSteps = 0;
    if (mSources.empty()) {
        g_TraceStatus = static_cast<int32_t>(TraceStatus::NoSource);
        return;
    }
    const auto overflow = [] { return g_TraceStatus == int32_t(TraceStatus::Overflow); };
    for (CObstacle* source : mSources) {
        if (g_TraceStatus != 0)
            break;
        static_cast<CSourceObstacle*>(source)->EmitRays();
        while (!mPendingRays.empty() && g_TraceStatus == 0) {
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
    if (overflow()) {
        DeleteQueue();
        return;
    }
    for (int pass = 0; pass < mMixerCount - 1 && g_TraceStatus == 0; ++pass)
        MixerPass(0);
    if (overflow()) {
        DeleteQueue();
        return;
    }
    if (mMixerCount != 0 && g_TraceStatus == 0)
        MixerPass(1);
    if (overflow())
        DeleteQueue();
    if (g_TraceStatus == 0) {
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
        if (g_TraceStatus != 0)
            break;
    }
    DeleteQueue();
}

void CTableWizard::TraceRay(const CRay* ray, int16_t draw, CObstacle* source)
{
    if (!ray || IsNoRay(*ray))
        return;
    CRay in = *ray;
    std::vector<std::pair<CPoint16, CPoint16>> drawnFromPoint;
    const bool pointSource = source && source->GetType() == optics::kPointSourceType;
    // The element the ray entered at the previous step, whatever was kept.
    CObstacle* entered = nullptr;
    for (int step = 0; step < kMaxRaySteps; ++step) {
        ++mTracedSteps;
        const CPoint16 start(in.origin);
        Candidate best;
        CRay out1, out2;
        CVector hit;
        int16_t side = 0;
        if (entered) {
            const int32_t r = entered->InteractWithRay(&in, &out1, &out2, &hit, &side, 1);
            if (r != 0 && Differs(hit, in.origin, 0.0)) {
                best = {true,
                        out1,
                        kNoRay,
                        hit,
                        side,
                        entered,
                        int16_t(r == 4 ? 1 : 0),
                        RoundedLengthSquared(start, hit)};
            }
        }
        if (!best.valid) {
            for (CObstacle* wall : mWalls) {
                const int32_t r = wall->InteractWithRay(&in, &out1, &out2, &hit, &side, 0);
                if (!r || !Differs(hit, in.origin, 0.5))
                    continue;
                const double len = RoundedLengthSquared(start, hit);
                if (!best.valid || len < best.lengthSquared)
                    best = {true, out1, kNoRay, hit, side, wall, 0, len};
            }
            if (!best.valid)
                break;
            const CPoint16 from = LabToScreen(start);
            const CPoint16 to = LabToScreen(CPoint16(best.hit));
            for (CObstacle* e : mObjects) {
                if (!e->MayCross(from, to))
                    continue;
                out2 = kNoRay;
                const int32_t r = e->InteractWithRay(&in, &out1, &out2, &hit, &side, 0);
                if (!r || !Differs(hit, in.origin, 0.000001))
                    continue;
                Candidate c{true, out1, kNoRay, hit, side, e, 0, RoundedLengthSquared(start, hit)};
                if (r == 4) {
                    c.entered = 1;
                } else if (r == 6) {
                    c.out2 = out2;
                    if (e->GetClassCode() == static_cast<int32_t>(ClassCode::Filter)) {
                        const uint8_t passed =
                            static_cast<CFilterObstacle*>(e)->Passes(ColourOf(in));
                        if (passed == 0)
                            c.out1 = kNoRay;
                        else
                            c.out1.tag = passed;
                    }
                }
                if (c.lengthSquared < best.lengthSquared)
                    best = c;
            }
        }

        CObstacle* met = best.element;
        if (met->GetClassCode() == static_cast<int32_t>(ClassCode::Filter) &&
            met->GetType() == 17 && !IsNoRay(best.out2))
            QueueRay(std::make_unique<CRay>(best.out2));
        if (met->GetClassCode() == static_cast<int32_t>(ClassCode::Mixer))
            static_cast<CMixerObstacle*>(met)->AddColour(ColourOf(in));
        if (met->GetClassCode() == static_cast<int32_t>(ClassCode::Target) && draw) {
            auto* target = static_cast<CTargetObstacle*>(met);
            CTargetHit h;
            h.colour = ColourOf(in);
            h.point = CPoint16(best.hit);
            h.direction = in.direction;
            if (h.colour == target->GetColour() || target->GetColour() == kAnyColour)
                target->AddMatchingHit(h);
            else
                target->AddWrongHit(h);
        }

        auto segment =
            std::make_unique<CBeamSegment>(in, best.out1, best.out2, CPoint16(in.origin),
                                           CPoint16(best.hit), met, best.side, best.entered);
        in = best.out1;
        entered = best.entered ? met : nullptr;
        bool repeated = false;
        if (draw && pointSource) {
            const auto ends = std::make_pair(segment->GetStart(), segment->GetEnd());
            for (const auto& seen : drawnFromPoint)
                repeated = repeated || (seen.first == ends.first && seen.second == ends.second);
            if (!repeated)
                drawnFromPoint.push_back(ends);
        }
        if (draw && !repeated) {
            if (mSurfaceSprite >= 0)
                segment->Draw(mSurfaceSprite);
            AddSegment(std::move(segment));
        }
        // The estimate is checked after every kept segment, the last of a ray
        // included, so that a table of short rays cannot run past the limit.
        if (IsFull()) {
            g_TraceStatus = static_cast<int32_t>(TraceStatus::Overflow);
            break;
        }
        if (repeated || IsNoRay(in))
            break;
    }
    InvalidateScreenRect(&kTableRect);
}
