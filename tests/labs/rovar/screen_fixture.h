#pragma once

// The table screen over the optics fixture: element pictures, the rim spots,
// the rim highlight and solid button strips, an engine whose time moves, and
// a table screen initialised on the lab's table frame.

#include "optics_fixture.h"

#include "engine/runtime/ScreenApi.h"
#include "labs/rovar/optics/PlaneObstacle.h"
#include "labs/rovar/screen/TableButtons.h"
#include "labs/rovar/screen/UserTableWizard.h"

namespace screentest {

using opticstest::FixtureContent;
using opticstest::OpticsTest;
using opticstest::SolidSprite;

inline std::vector<uint8_t> SpotItem(int l, int t, int r, int b)
{
    std::vector<uint8_t> item;
    for (int v : {l, t, r, b}) {
        item.push_back(uint8_t(v & 0xFF));
        item.push_back(uint8_t((v >> 8) & 0xFF));
    }
    return item;
}

// Lets the tests drive the ghost without running the tour.
class TestTable : public CUserTableWizard
{
public:
    void SetGhost(bool on) { m_ghostOn = on ? 1 : 0; }
    void SetGhostButton(int16_t b) { m_ghostButton = b; }
    void SetRimSide(int16_t side) { m_rimSide = side; }
    CPoint16 HotSpot() const { return m_ghostHotSpot; }
    int16_t ChallengeOption() const { return m_challengeOption; }
    CCorAnim* ProbeAnim() const { return m_probeAnim; }
    int16_t ProbePicture() const { return m_probePicture; }
};

class TableScreenTest : public OpticsTest
{
protected:
    platform::FakeClock ticking{1000, 5};
    platform::ScopedClock useTicking{ticking};

    TableScreenTest()
    {
        Load(FixtureContent::Standard(), [](reswriter::ResFileWriter& w) {
            for (int id = 500; id < 508; ++id)
                w.Add("SPR", uint16_t(4000 + id), SolidSprite(72, 72, 30));
            for (int id = 520; id < 528; ++id)
                w.Add("SPR", uint16_t(4000 + id), SolidSprite(32, 32, 30));
            for (int id = 530; id < 558; ++id)
                w.Add("SPR", uint16_t(4000 + id), SolidSprite(40, 40, 30));
            w.Add("SPR", 4049, SolidSprite(406, 406, 12));
            // The probe and the ghost's own pointer, as pictures.
            w.Add("SPR", 4926, SolidSprite(29, 68, 30));
            w.Add("SPR", 4930, SolidSprite(16, 24, 30));
            for (const TableButtonSpec& b : kTableButtonSpecs)
                w.Add("SPR", uint16_t(4000 + b.picture), SolidSprite(b.width, 4 * b.height, 14));
            // The rim strips, then the print area that reads as no rim.
            w.Add("SPT", 4001, SpotItem(214, 19, 217, 425));
            w.Add("SPT", 4002, SpotItem(214, 422, 620, 425));
            w.Add("SPT", 4003, SpotItem(617, 19, 620, 425));
            w.Add("SPT", 4004, SpotItem(214, 19, 620, 22));
            w.Add("SPT", 4005, SpotItem(197, 3, 637, 437));
            w.Add("SP#", 4000, {0, 0, 0xA1, 0x0F, 0xA2, 0x0F, 0xA3, 0x0F, 0xA4, 0x0F, 0xA5, 0x0F});
        });
        reswriter::ResFileWriter dots;
        for (int id = 6300; id < 6371; ++id)
            dots.Add("SPR", uint16_t(id), SolidSprite(32, 32, 11));
        WriteBlock(6, dots);
        app.CreateScreenObjects();
        app.SetStarted(1);
        LoadSpots(0);
        // As the lab runs them.
        SetAnimFrameDelay(0);
        table.Init(kLabTableFrame);
    }
    ~TableScreenTest() override
    {
        table.Reset();
        app.DestroyScreenObjects();
    }

    // Runs the engine for the ticks.
    void RunFor(uint32_t ticks) { Delay(ticks); }

    // A mirror with its element point at the screen point, not yet placed.
    CPlaneObstacle* Mirror(CPoint16 screen, float angle = 0.0f)
    {
        auto* m = new CPlaneObstacle;
        m->Init(10, ScreenToTable(screen), angle, 22.5f, 0);
        m->ShowPlaced();
        return m;
    }
    CPlaneObstacle* Placed(CPoint16 screen)
    {
        CPlaneObstacle* m = Mirror(screen);
        table.AddObject(std::unique_ptr<CObstacle>(m));
        return m;
    }

    TestTable table;
};

} // namespace screentest
