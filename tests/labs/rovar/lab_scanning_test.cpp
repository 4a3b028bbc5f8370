// The light lab with switch-access scanning allowed in the user's
// preferences, driven through the engine's own loop: the table screen offers
// nothing to highlight, so the mouse keeps working there; the save dialog
// offers its items, and there the highlight steps and a switch press
// selects.

#include "lab_loop_fixture.h"

#include "engine/runtime/CScanItem.h"
#include "engine/runtime/CScanMgr.h"
#include "engine/runtime/ScanApi.h"
#include "labs/rovar/LabModule.h"
#include "labs/rovar/PartsBin.h"
#include "labs/rovar/screen/UserTableWizard.h"
#include "labs/rovar/slots/SaveScroll.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class LabScanningTest : public labtest::LabLoopTest
{
protected:
    LabScanningTest() { AllowScanning(); }
    int PointerCount() const { return headless.cursor.ShowCount(); }
    const void* CurrentTarget()
    {
        CScanMgr* scanner = app.GetScanMgr();
        const int32_t current = scanner ? scanner->GetCurrent() : -1;
        return current >= 0 ? scanner->GetItem(current)->GetTarget() : nullptr;
    }
};

TEST_F(LabScanningTest, TheTableKeepsTheMouseAndTheSaveDialogTakesTheSwitch)
{
    ASSERT_TRUE(EnterLab()) << LabEntryError();
    CUserTableWizard& table = *g_LabTableScreen;
    ASSERT_TRUE(IsScanningOn()) << "the preferences switched it on";
    const int shown = PointerCount();
    EXPECT_GE(shown, 0) << "the pointer shows over the table";

    // A click on a drawer opens it, as it does without scanning.
    int16_t h = 0, v = 0;
    GetAnimLocation(g_PartsBin->GetDrawerAnim(2), &h, &v);
    Click(CPoint16(int16_t(h + 20), int16_t(v + 10)));
    EXPECT_EQ(g_PartsBin->GetCurrentDrawer(), 2);

    // The save dialog registers its items: the pointer hides and the
    // highlight steps from one item to the next.
    Click(table.GetButton(TableButton::Save)->GetCentre());
    CSaveScroll* dialog = table.GetSaveDialog();
    ASSERT_NE(dialog, nullptr);
    Turns(10);
    EXPECT_TRUE(IsScanningEngaged());
    EXPECT_EQ(PointerCount(), shown - 1);
    std::set<const void*> highlighted;
    const DibRect screen{0, 0, app.GetScreenWidth(), app.GetScreenHeight()};
    for (int step = 0; step < 12 && CurrentTarget() != dialog->GetCancelAnim(); ++step) {
        highlighted.insert(CurrentTarget());
        DibRect r;
        if (app.GetScanMgr()->GetHighlightRect(r)) {
            EXPECT_EQ(IntersectDibRect(r, screen), r) << "the highlight stays on the screen";
        }
        Turns(60 * 5);
    }
    EXPECT_GE(highlighted.size(), 1u);
    ASSERT_EQ(CurrentTarget(), dialog->GetCancelAnim()) << "the highlight reached Cancel";

    // A press anywhere is the switch: it selects Cancel, and the table has
    // the mouse again.
    Click(CPoint16(30, 30));
    Turns(10);
    EXPECT_EQ(table.GetSaveDialog(), nullptr);
    EXPECT_FALSE(IsScanningEngaged());
    EXPECT_EQ(PointerCount(), shown);
    EXPECT_EQ(g_PartsBin->GetCurrentDrawer(), 2) << "the press went to Cancel, not to the table";
}

} // namespace
