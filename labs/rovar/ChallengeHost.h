#pragma once

// What the challenge controller drives on the table screen and the parts bin
// beside it, given to the controller when it is made, so that it includes
// neither: the table it lays challenges out on, the table's beam, grid and
// the two buttons it points at, and the bin's drawers and counts.

#include <cstdint>

class CCoreBtn;
class CTableWizard;

class IChallengeHost
{
public:
    virtual ~IChallengeHost() = default;

    // The table; null while the lab has none. Its rays are traced and
    // cleared through the table screen's own overrides.
    virtual CTableWizard* GetTable() = 0;
    virtual bool IsBeamSwitchDown() = 0;
    // The beam switch shown pressed or not, without tracing.
    virtual void SetBeamSwitch(int16_t pressed) = 0;
    virtual void SetBeamButtons(int16_t on) = 0;
    virtual void SetGridSwitch(int16_t on) = 0;
    // Null when the table screen has no such button.
    virtual CCoreBtn* GetTourButton() = 0;
    virtual CCoreBtn* GetNextHintButton() = 0;

    // False while the lab has no bin; the bin's operations then do nothing.
    virtual bool HasPartsBin() = 0;
    virtual void CloseDrawer() = 0;
    virtual void OpenDrawer() = 0;
    virtual void SelectDrawer(int16_t drawer) = 0;
    virtual int16_t CountItems() = 0;
    virtual void EmptyAll() = 0;
    // Null offers every part as outside challenges.
    virtual void FillDrawers(const int16_t* allowances) = 0;
    virtual int16_t FirstStockedDrawer() = 0;
    virtual void ReleaseDrawerButtons() = 0;
    virtual void ShowDrawerButtonsForChallenge() = 0;
    virtual void BlinkWheelHint() = 0;
    virtual void BlinkDrawerHints() = 0;
};

// The lab's own: the table screen and the parts bin while the lab has them.
IChallengeHost& LabChallengeHost();
