// The parts bin on the shipped content, in the engine's own loop: what the
// window shows after drawers are switched and scrolled, whether the part
// named under the pointer is the part a press takes, and whether the bin's
// pictures stay inside their rows.

#include "lab_loop_fixture.h"

#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/SpritePixels.h"
#include "labs/rovar/LabConstants.h"
#include "labs/rovar/LabModule.h"
#include "labs/rovar/PartsBin.h"
#include "labs/rovar/optics/Obstacle.h"
#include "labs/rovar/screen/UserTableWizard.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using labtest::LabLoopTest;

// Bottom edges of the window's rows at rest, below the bin's item origin;
// the fifth row waits under the window's lower edge.
constexpr int16_t kRestBottoms[5] = {124, 167, 211, 253, 299};

class PartsBinLoopTest : public LabLoopTest
{
public:
    void ClickDrawer(int drawer) { Click(CentreOf(g_PartsBin->GetDrawerAnim(drawer))); }
    void ClickDown() { Click(CentreOf(g_PartsBin->GetDownAnim())); }
    void ClickUp() { Click(CentreOf(g_PartsBin->GetUpAnim())); }
    void Settle() { Turns(60); }

protected:
    static CPoint16 CentreOf(CCorAnim* anim)
    {
        int16_t h = 0, v = 0;
        GetAnimLocation(anim, &h, &v);
        return CPoint16(int16_t(h + 20), int16_t(v + 10));
    }

    // Where a part of the current drawer rests in a visible row.
    static CPoint16 RestPlace(CObstacle& item, int row)
    {
        int16_t w = 0, h = 0;
        GetSpriteSize(item.GetBaseSprite(), &w, &h);
        return CPoint16(int16_t(kBinItemOrigin.x + 50 - w / 2),
                        int16_t(kBinItemOrigin.y + kRestBottoms[row] - h));
    }

    // Every part outside the window shows nothing and waits for nothing;
    // the window shows the current drawer's parts from the first visible
    // one, each at rest in its row, and the one after them may wait below
    // it. Empty when it holds.
    static std::string WhatIsWrong()
    {
        std::ostringstream out;
        const int current = int(g_PartsBin->GetCurrentDrawer());
        const int first = g_PartsBin->GetFirstVisible();
        for (int d = 0; d < kBinDrawers; ++d)
            for (int k = 0; k < g_PartsBin->GetItemCount(d); ++k) {
                CObstacle& item = *g_PartsBin->GetItem(d, k);
                CCorAnim* anim = item.GetMainAnim();
                const int row = d == current ? k - first : -1;
                if (GetAnimStatus(anim) == 0 || GetAnimStatus(anim) == -2)
                    out << "drawer " << d << " part " << k << " still has moves queued\n";
                const bool shown = GetAnimSprite(anim) == item.GetBaseSprite();
                if (row < 0 || row > 4 || (row == 4 && !shown)) {
                    if (shown)
                        out << "drawer " << d << " part " << k << " shows outside the window\n";
                    continue;
                }
                const CPoint16 want = RestPlace(item, row);
                int16_t h = 0, v = 0;
                GetAnimLocation(anim, &h, &v);
                if (!shown)
                    out << "drawer " << d << " part " << k << " does not show its picture\n";
                else if (h != want.x || v != want.y)
                    out << "drawer " << d << " part " << k << " rests at (" << h << ", " << v
                        << ") and not at (" << want.x << ", " << want.y << ") in row " << row
                        << "\n";
            }
        return out.str();
    }
};

TEST_F(PartsBinLoopTest, AfterScrollingTheWindowShowsTheCurrentDrawersPartsOnly)
{
    ASSERT_TRUE(EnterLab());
    ASSERT_GT(g_PartsBin->GetItemCount(1), 4) << "the lamps' drawer scrolls";
    ASSERT_GT(g_PartsBin->GetItemCount(3), 5) << "the lenses' drawer scrolls twice";
    struct Step
    {
        const char* what;
        std::function<void(PartsBinLoopTest&)> act;
    };
    const Step steps[] = {
        {"lamps scrolled down", [](PartsBinLoopTest& t) { t.ClickDown(); }},
        {"mirrors", [](PartsBinLoopTest& t) { t.ClickDrawer(2); }},
        {"lamps again", [](PartsBinLoopTest& t) { t.ClickDrawer(1); }},
        {"lenses", [](PartsBinLoopTest& t) { t.ClickDrawer(3); }},
        {"lenses down", [](PartsBinLoopTest& t) { t.ClickDown(); }},
        {"lenses down again", [](PartsBinLoopTest& t) { t.ClickDown(); }},
        {"lenses up", [](PartsBinLoopTest& t) { t.ClickUp(); }},
        {"filters", [](PartsBinLoopTest& t) { t.ClickDrawer(4); }},
        {"lamps after all that", [](PartsBinLoopTest& t) { t.ClickDrawer(1); }},
        {"lamps down", [](PartsBinLoopTest& t) { t.ClickDown(); }},
        {"lamps up", [](PartsBinLoopTest& t) { t.ClickUp(); }},
    };
    EXPECT_EQ(WhatIsWrong(), "") << "at the start";
    for (const Step& step : steps) {
        step.act(*this);
        Settle();
        EXPECT_EQ(WhatIsWrong(), "") << step.what;
    }
    EXPECT_EQ(g_PartsBin->GetCurrentDrawer(), 1);
    EXPECT_EQ(g_PartsBin->GetFirstVisible(), 0);
}

} // namespace
