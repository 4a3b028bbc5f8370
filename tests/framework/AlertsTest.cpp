/*
 * Tests the error alert and the waits for animations, sounds or a click. The fixture writes three
 * string lists into a resource block for module 4, opens it and creates the screen objects that
 * its destructor destroys. The first test reads back the logged alert boxes, and the second runs
 * the waits against an injected click and the test clock.
 */
#include "framework/Alerts.h"
#include "../engine/runtime/runtime_fixture.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ModalLoop.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/Waits.h"

#include <gtest/gtest.h>

namespace {

class AlertsTest : public kvtest::AppTest
{
protected:
    AlertsTest()
    {
        reswriter::ResFileWriter w;
        w.Add("IST", 4100, Strings({"Opening a table file"}));
        w.Add("IST", 4101, Strings({"first", "The file could not be read"}));
        w.Add("IST", 4988, Strings({"The lab is busy"}));
        WriteBlock(4, w);
        app.SetCurrentModule(4);
        app.OpenResourceFile(4, 0);
        app.CreateScreenObjects();
    }
    ~AlertsTest() override { app.DestroyScreenObjects(); }

    // An 'IST' item: a count, then the strings, each ended by a NUL.
    static std::vector<uint8_t> Strings(const std::vector<std::string>& list)
    {
        // The count takes two bytes, low byte first, with the high byte fixed at 0, so a list can
        // hold at most 255 strings.
        std::vector<uint8_t> b = {uint8_t(list.size()), 0};
        for (const std::string& s : list) {
            b.insert(b.end(), s.begin(), s.end());
            b.push_back(0);
        }
        return b;
    }
};

TEST_F(AlertsTest, ErrorTextsComeFromTheirLists)
{
    box.Answer(platform::IDRETRY);
    // List 101 is stored as item 4101 of module 4, and entries count from 1: entry 2 of list 101
    // is the error text, entry 1 of list 100 the place.
    EXPECT_EQ(ErrorAlert(2, 101, 2, 100, 1), platform::IDRETRY);
    // The arguments name the same two texts, but error 13 takes its text from list 988 instead.
    EXPECT_EQ(ErrorAlert(13, 101, 2, 100, 1), platform::IDABORT);
    EXPECT_EQ(ErrorAlert(7, 0, 0, 0, 0), platform::IDABORT);
    ASSERT_EQ(box.Log().size(), 3u);
    EXPECT_EQ(box.Log()[0].text,
              "Error: 2.   At: Opening a table file.  The file could not be read.");
    EXPECT_EQ(box.Log()[0].style & platform::MB_TYPEMASK, platform::MB_ABORTRETRYIGNORE);
    EXPECT_EQ(box.Log()[1].text, "Error: 13.   At: Opening a table file.  The lab is busy.");
    EXPECT_EQ(box.Log()[2].text, "Error: 7.   At: .  .");
}

TEST_F(AlertsTest, WaitsEndWhenNothingRunsOrAClickWaits)
{
    EXPECT_FALSE(WaitAnimationsOrClick());
    EXPECT_FALSE(WaitAnimationsAndSoundsOrClick());
    EXPECT_FALSE(WaitSoundsOrClick());

    CCorAnim* endless = NewAnim(0, 0, kNoSpriteId);
    // A wait followed by a restart never finishes, so only the time limit or a click can end the
    // waits below.
    AnimAddWait(endless, 1);
    AnimAddRestart(endless);
    const uint32_t start = clock.Milliseconds();
    EXPECT_FALSE(WaitAnimationsOrClick()); // gives up at the wait limit
    EXPECT_GE(clock.Milliseconds() - start, kWaitLimitMs);

    queue.InjectMouseDown(platform::NullEventQueue::Button::Left, 5, 5);
    EXPECT_TRUE(WaitAnimationsAndSoundsOrClick());
    EXPECT_TRUE(GetMouseClick(0)); // the click stays queued
    DisposeAnim(endless);

    // The backdrop nests: only the last end takes it away.
    BeginModalBackdrop(25);
    BeginModalBackdrop(25);
    EndModalBackdrop();
    EndModalBackdrop();
    EndModalBackdrop(); // one too many does nothing
}

} // namespace
