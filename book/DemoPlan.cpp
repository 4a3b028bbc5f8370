/*
 * Turns one demo click into a list of slot fills without touching the screen: the page record, the
 * demo number, the demo played before it and the switches' pattern go in, and a plan comes out.
 * FBDemoFrame::PlayDemo gets the pattern from DemoCombination, calls PlanDemo and then carries the
 * plan out on its animation slots.
 */
#include "book/DemoPlan.h"

int16_t DemoCombination(const bool (&on)[kBookDemoCount], int16_t count)
{
    // A count beyond the array would make the loop read past its end, so it gives the pattern 0.
    if (count < 1 || count > kBookDemoCount)
        return 0;
    int16_t pattern = 0;
    // With buttons 1 and 3 of three on, the pattern grows 1, 2, 5.
    for (int i = 0; i < count; ++i)
        pattern = static_cast<int16_t>((pattern << 1) | (on[i] ? 1 : 0));
    return pattern;
}

namespace {

class SlotWriter
{
public:
    explicit SlotWriter(FBDemoPlan& plan) : m_plan(plan) {}
    void Put(FBSlotFill::Kind kind, int16_t id)
    {
        // Fills past the last slot are dropped, so a record's large count cannot overrun the
        // frame's slot array.
        if (m_plan.slots.size() < static_cast<size_t>(kBookDemoSlots))
            m_plan.slots.push_back({kind, id});
    }
    void FillBlank()
    {
        while (m_plan.slots.size() < static_cast<size_t>(kBookDemoSlots))
            m_plan.slots.push_back({});
    }

private:
    FBDemoPlan& m_plan;
};

} // namespace

FBDemoPlan PlanDemo(const FBPageRecord& r, int16_t n, int16_t previous, int16_t combination)
{
    FBDemoPlan plan;
    const int16_t type = r.demoType;
    if (type < kDemoTypePictureChoice || type > kBookMaxDemoType)
        return plan;
    if (type == kDemoTypePictureChoice && previous == n)
        return plan;
    plan.plays = true;
    SlotWriter slots(plan);
    if (r.baseHidden == 0)
        slots.Put(FBSlotFill::Kind::Picture, static_cast<int16_t>(r.basePicture));
    if (type == kDemoTypePictureSwitches) {
        // With the base picture shown this lands in slot 1, otherwise in slot 0; base picture 200
        // and pattern 5 give picture 205.
        slots.Put(FBSlotFill::Kind::Picture, static_cast<int16_t>(r.basePicture + combination));
        // The other slots keep what they show.
        return plan;
    }
    if (type == kDemoTypeAnimationIntro && r.introId != 0) {
        // After demo 2, demos 2 and up get the intro; demo 1 gets the base picture instead.
        if (previous < 0 || n >= previous) {
            plan.preloadScripts.push_back(r.introId);
            for (int j = 0; j < r.introCount; ++j)
                slots.Put(FBSlotFill::Kind::Script, static_cast<int16_t>(r.introId + j));
        } else {
            slots.Put(FBSlotFill::Kind::Picture, static_cast<int16_t>(r.basePicture));
        }
    }
    if (n >= 1 && n <= kBookDemoCount) {
        const FBDemoEntry& demo = r.demos[n - 1];
        if (type == kDemoTypePictureChoice) {
            plan.preloadPicture = demo.id;
            for (int j = 0; j < demo.count; ++j)
                slots.Put(FBSlotFill::Kind::Picture, demo.id);
        } else {
            plan.preloadScripts.push_back(demo.id);
            for (int j = 0; j < demo.count; ++j)
                slots.Put(FBSlotFill::Kind::Script, static_cast<int16_t>(demo.id + j));
        }
    }
    plan.waits = type >= kDemoTypeAnimationPress;
    slots.FillBlank();
    return plan;
}
