#pragma once

// The optical table: the placed elements, the four walls, the surface the
// beams are drawn into, the beam segments of the last trace and the queue
// of rays waiting to be traced.

#include "engine/runtime/Geometry.h"
#include "labs/rovar/LabConstants.h"
#include "labs/rovar/optics/ObstacleHost.h"
#include "labs/rovar/table/LayoutRecords.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CBeamSegment;
class CCorAnim;
class CObstacle;

inline constexpr int kSurfaceMargin = 10;
inline constexpr uint32_t kElementStorage = 148;
inline constexpr uint32_t kSegmentStorage = 448;
inline constexpr uint32_t kStorageLimit = 200000;
inline constexpr size_t kMaxPendingRays = 2000;
// What one table holds at most: parts and light sources together, and
// targets among them.
inline constexpr int kMaxTableParts = 75;
inline constexpr int kMaxTableTargets = 30;
// No ray of a real table takes this many steps; a ray caught between
// elements in a pass that stores nothing would otherwise never end.
inline constexpr int kMaxRaySteps = int(kStorageLimit / kSegmentStorage);

enum class TraceStatus : int32_t {
    Normal = 0,
    PlacementFailed = 2,
    Overflow = 4,
    NoSource = 5,
};

// The status of the last trace.
extern int32_t g_TraceStatus;

class CTableWizard : public IRayQueue
{
public:
    CTableWizard() = default;
    CTableWizard(const CTableWizard&) = delete;
    CTableWizard& operator=(const CTableWizard&) = delete;
    ~CTableWizard() override;

    virtual void Init(const CRect16& rect);
    virtual void Reset();
    virtual void TraceRays(int16_t playSound);
    virtual void ClearRays();
    virtual void UpdateTargets();

    // Files the element by its kind.
    void AddObject(std::unique_ptr<CObstacle> element);
    // Gives the element back to the caller; null when it is not filed here.
    std::unique_ptr<CObstacle> RemoveObject(CObstacle* element);
    void QueueRay(std::unique_ptr<CRay> ray) override;
    void TraceRay(const CRay* ray, int16_t draw, CObstacle* source);
    void AddSegment(std::unique_ptr<CBeamSegment> segment);

    // Layout records: a parsed layout becomes elements; a label table holds
    // four words per label (angle word, grid dx, grid dy, hint flag).
    void BuildFromLayout(const CLayout& layout, int16_t transform, const int16_t* labelTable,
                         size_t labelEntries);
    CObstacle* CreateObjectFromRecord(const CLayoutRecord& record, size_t recordSize,
                                      int16_t transform, CPoint16 gridOffset, float angleOffset);
    // The 'LTB' resource; false with the reason when it is missing or bad,
    // and then the table is as it was.
    bool LoadLayoutResource(int16_t id, int16_t transform, const int16_t* labelTable,
                            size_t labelEntries, std::string* error = nullptr);
    CLayout SaveLayout() const;
    uint32_t GetLayoutSize() const;

    void ShowAllPlaced();
    void ShowAllInBin();
    void BringAllToFront();
    void OnLayoutLoaded() {}
    CObstacle* FindObjectByLabel(int16_t n) const;
    void CollectMode2Objects(std::vector<CObstacle*>& out) const;
    bool IsFull() const { return mStorageBytes > kStorageLimit; }
    CPoint16 ClampPlacement(CPoint16 screenPoint, CObstacle* element) const;
    // Blinks an outline `count` times around each element (five at most)
    // whose label's entry has its hint flag set, then waits for the blinking
    // or a click.
    void FlashObjects(const int16_t* labelTable, size_t labelEntries, int16_t count, int16_t ticks);

    const std::vector<CObstacle*>& GetObjects() const { return mObjects; }
    const std::vector<CObstacle*>& GetSources() const { return mSources; }
    const std::vector<CObstacle*>& GetWalls() const { return mWalls; }
    const std::vector<std::unique_ptr<CBeamSegment>>& GetSegments() const { return mSegments; }
    size_t GetPendingRayCount() const { return mPendingRays.size(); }
    int16_t GetSurfaceSprite() const { return mSurfaceSprite; }
    CCorAnim* GetSurfaceAnim() const { return mSurfaceAnim; }
    int16_t GetMixerCount() const { return mMixerCount; }
    int16_t GetTargetCount() const { return mTargetCount; }
    uint32_t GetStorageBytes() const { return mStorageBytes; }
    uint16_t GetTraceCount() const { return mTraceCount; }
    void ResetTraceCount() { mTraceCount = 0; }
    // The steps walked by the last trace, kept or not, silent passes included.
    uint32_t GetTracedSteps() const { return mTracedSteps; }
    const CRect16& GetTableRect() const { return mTableRect; }
    int16_t mGridPlacement = 0;

protected:
    void DeleteQueue() { mPendingRays.clear(); }
    void RecountStorage();
    void MixerPass(int16_t draw);

    std::vector<CObstacle*> mObjects;
    std::vector<CObstacle*> mSources;
    std::vector<CObstacle*> mWalls;
    std::vector<std::unique_ptr<CBeamSegment>> mSegments;
    // Segments cleared away, kept to be filled again by the next trace
    // rather than allocated anew at every step.
    std::vector<std::unique_ptr<CBeamSegment>> mSpareSegments;
    std::unique_ptr<CBeamSegment> NewSegment(const CRay& in, const CRay& out1, const CRay& out2,
                                             CPoint16 start, CPoint16 end, CObstacle* element,
                                             int16_t side, int16_t entered);
    std::deque<std::unique_ptr<CRay>> mPendingRays;

public:
    // A box to ask at one step: its least squared distance and its index.
    // Left unset where made, as a step fills only the few it uses.
    struct StepCandidate
    {
        double distance;
        uint32_t index;
        bool operator<(const StepCandidate& o) const
        {
            return distance < o.distance || (distance == o.distance && index < o.index);
        }
    };

protected:
    // How far back along a ray its hits can lie, worked out once a step
    // rather than once a box.
    struct BackReach
    {
        explicit BackReach(const CRay& ray)
        {
            constexpr double kBack = 0.1;
            constexpr double kSlack = 0.01;
            const double ox = ray.origin.x, oy = ray.origin.y;
            const double vx = ray.direction.x, vy = ray.direction.y;
            alongX = vx >= 0.0;
            againstX = vx <= 0.0;
            alongY = vy >= 0.0;
            againstY = vy <= 0.0;
            leastRight = ox - kBack * vx - kSlack;
            mostLeft = ox - kBack * vx + kSlack;
            leastTop = oy - kBack * vy - kSlack;
            mostBottom = oy - kBack * vy + kSlack;
        }
        bool alongX, againstX, alongY, againstY;
        double leastRight, mostLeft, leastTop, mostBottom;
    };
    // Per element, the box its hits can lie in, rounded as the tracer rounds
    // a hit: an element whose box is farther than the nearest hit found so
    // far cannot be met first and is not asked. Taken once a trace, as
    // nothing moves while it runs.
    struct HitBox
    {
        // The element's screen bounds as MayCross grows them.
        CRect16 grown;
        int16_t left = 0;
        int16_t right = 0;
        int16_t bottom = 0;
        int16_t top = 0;
        bool bounded = false;
        // No hit inside the box rounds nearer to `start` than this.
        double LeastLengthSquared(CPoint16 start) const;
        // True when the ray cannot reach the box, which lies behind it:
        // every side's hit lies at o + t v with t >= -0.1, inside the sides'
        // bounds, less than a unit beyond the rounded box; the slack covers
        // the rounding of o + t v. A NaN compares false and culls nothing.
        bool Behind(const BackReach& b) const
        {
            return bounded && ((b.alongX && right + 1.0 < b.leastRight) ||
                               (b.againstX && left - 1.0 > b.mostLeft) ||
                               (b.alongY && top + 1.0 < b.leastTop) ||
                               (b.againstY && bottom - 1.0 > b.mostBottom));
        }
        bool operator==(const HitBox&) const = default;
    };
    // What an element's box is worked out from: its screen bounds and the
    // union of its sides' bounds.
    struct BoxSource
    {
        CRect16 bounds;
        CDoubleRect sides;
        bool any = false;
        bool taken = false;
        bool operator==(const BoxSource& o) const;
    };
    static BoxSource SourceOf(const CObstacle& element);
    static HitBox BoxFrom(const BoxSource& source);
    std::vector<BoxSource> mElementBoxSources;
    std::vector<BoxSource> mWallBoxSources;
    void TakeHitBoxes();
    std::vector<HitBox> mHitBoxes;
    std::vector<HitBox> mWallBoxes;
    bool mHitBoxesTaken = false;
    // Rays traced whose table is not yet marked for redrawing.
    bool mRaysUnshown = false;
    // The walls or elements worth asking at a step, nearest box first.
    std::vector<StepCandidate> mStepCandidates;
    // The elements by the cells of a coarse grid their boxes (widened by a
    // margin) cover, so that a step asks only the elements along its ray.
    struct HitGrid
    {
        double left = 0.0;
        double bottom = 0.0;
        int columns = 0;
        int rows = 0;
        std::vector<uint32_t> cellStart; // columns * rows + 1 offsets into elements
        std::vector<uint32_t> elements;
        std::vector<uint32_t> unbounded; // asked at every step
        std::vector<uint32_t> seen;      // per element, the last walk that met it
        uint32_t walk = 0;
        // The boxes the grid was made of.
        std::vector<HitBox> elementBoxes;
        std::vector<HitBox> wallBoxes;
    };
    void TakeHitGrid();
    HitGrid mGrid;
    // One ray's walk over the table, step by step.
    class RayWalk;
    CCorAnim* mSurfaceAnim = nullptr;
    int16_t mSurfaceSprite = -1;
    int16_t mMixerCount = 0;
    int16_t mTargetCount = 0;
    CRect16 mTableRect;
    uint32_t mStorageBytes = 0;
    uint16_t mTraceCount = 0;
    uint32_t mTracedSteps = 0;
};
