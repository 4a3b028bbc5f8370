// The challenge controller's view of the lab, answered here above the table
// screen and the bin so that the controller includes neither.

#include "labs/rovar/ChallengeHost.h"

#include "labs/rovar/LabShared.h"
#include "labs/rovar/PartsBin.h"
#include "labs/rovar/screen/UserTableWizard.h"

namespace {

// Holds no state of its own. Each call looks at g_LabTableScreen or g_PartsBin afresh, so the
// table screen and the bin may come and go between calls without this object being told. With the
// one a call needs absent, commands do nothing and queries give false, 0 or null.
class CLabChallengeHost final : public IChallengeHost
{
public:
    CTableWizard* GetTable() override { return g_LabTableScreen; }
    bool IsBeamSwitchDown() override
    {
        return g_LabTableScreen && g_LabTableScreen->IsBeamSwitchDown();
    }
    void SetBeamSwitch(int16_t pressed) override
    {
        // Only the button's pressed state is set here; SetBeamButtons is a separate call, so a
        // caller wanting both must make both.
        if (g_LabTableScreen)
            g_LabTableScreen->SetButtonPressed(int16_t(TableButton::Beam), pressed);
    }
    void SetBeamButtons(int16_t on) override
    {
        if (g_LabTableScreen)
            g_LabTableScreen->SetBeamButtons(on);
    }
    void SetGridSwitch(int16_t on) override
    {
        if (g_LabTableScreen)
            g_LabTableScreen->SetGridSwitch(on);
    }
    CCoreBtn* GetTourButton() override { return Button(TableButton::Tour); }
    CCoreBtn* GetNextHintButton() override { return Button(TableButton::ChallengeHint); }

    bool HasPartsBin() override { return g_PartsBin != nullptr; }
    void CloseDrawer() override
    {
        if (g_PartsBin)
            g_PartsBin->CloseDrawer();
    }
    void OpenDrawer() override
    {
        if (g_PartsBin)
            g_PartsBin->OpenDrawer();
    }
    void SelectDrawer(int16_t drawer) override
    {
        if (g_PartsBin)
            g_PartsBin->SelectDrawer(drawer);
    }
    // A missing bin also counts as 0 items; ask HasPartsBin to tell the two apart.
    int16_t CountItems() override { return g_PartsBin ? g_PartsBin->CountItems() : int16_t{0}; }
    void EmptyAll() override
    {
        if (g_PartsBin)
            g_PartsBin->EmptyAll();
    }
    void FillDrawers(const int16_t* allowances) override
    {
        if (g_PartsBin)
            g_PartsBin->FillDrawers(allowances);
    }
    int16_t FirstStockedDrawer() override
    {
        // The 0 for a missing bin is a plain fallback and does not show that drawer 0 has stock.
        return g_PartsBin ? g_PartsBin->FirstStockedDrawer() : int16_t{0};
    }
    void ReleaseDrawerButtons() override
    {
        if (g_PartsBin)
            g_PartsBin->ReleaseDrawerButtons();
    }
    void ShowDrawerButtonsForChallenge() override
    {
        if (g_PartsBin)
            g_PartsBin->ShowDrawerButtonsForChallenge();
    }
    void BlinkWheelHint() override
    {
        if (g_PartsBin)
            g_PartsBin->BlinkWheelHint();
    }
    void BlinkDrawerHints() override
    {
        if (g_PartsBin)
            g_PartsBin->BlinkDrawerHints();
    }

private:
    static CCoreBtn* Button(TableButton place)
    {
        // Null can mean that there is no table screen or that the screen returned no button, so
        // callers must test the result.
        return g_LabTableScreen ? g_LabTableScreen->GetButton(place) : nullptr;
    }
};

} // namespace

IChallengeHost& LabChallengeHost()
{
    // Made on the first call and kept until the program exits, so the reference can be held for as
    // long as the lab runs.
    static CLabChallengeHost host;
    return host;
}
