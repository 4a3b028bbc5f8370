/*
 * Switches the control bar's icons off and on and checks the icon objects and the pixels drawn.
 */
#include "screen_app.h"

#include "engine/media/CCorIcon.h"
#include "engine/runtime/ScreenApi.h"

namespace {

using namespace screentest;

TEST_F(MainRoadTest, ControlBarIconSwitches)
{
    app.EnterModule(2, 1);
    struct Case
    {
        void (*set)(int16_t);
        CCorIcon* (CCoreApp::*icon)();
    } cases[] = {
        {SetControlBarIconState, &CCoreApp::GetControlBarIcon},
        {SetControlBarIcon2State, &CCoreApp::GetControlBarIcon2},
        {SetControlBarIcon3State, &CCoreApp::GetControlBarIcon3},
    };
    for (const Case& c : cases) {
        CCorIcon* icon = (app.*c.icon)();
        // A module may lack an icon; the first one is asserted below, so the pixel checks have
        // something to look at.
        if (!icon)
            continue;
        c.set(0);
        EXPECT_FALSE(icon->IsShown());
        c.set(1);
        EXPECT_TRUE(icon->IsShown());
    }
    ASSERT_NE(app.GetControlBarIcon(), nullptr);
    SetControlBarIconState(0);
    app.RefreshScreen();
    // The same pixel reads 22 without the icon and 30 with it.
    EXPECT_EQ(Work(7, kH - 38), 22) << "a hidden icon is not drawn";
    SetControlBarIconState(1);
    app.RefreshScreen();
    EXPECT_EQ(Work(7, kH - 38), 30);
}

} // namespace
