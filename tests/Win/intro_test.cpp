// The product's intro: 'MOV' 100 at (120, 90) until it wraps, a click or a
// close, with the sound device handed back afterwards.

#include "movie_fixture.h"

#include "Win/PeltraApp.h"
#include "engine/media/CMciAvi.h"
#include "engine/media/CMovieList.h"
#include "engine/media/CSoundMgr.h"
#include "engine/runtime/CoreGlobals.h"
#include "platform/clock.h"
#include "platform/ffmpeg/ffmpeg_movie.h"
#include "platform/msgbox.h"
#include "platform/null/null_services.h"
#include "tools/reswriter/ResWriter.h"

#include <gtest/gtest.h>

namespace {

// The intro runs once the engine has started: its idle turns move the movie.
class StartedApp : public CPeltraApp
{
public:
    void MarkStarted() { m_bStarted = 1; }
};

class IntroTest : public ::testing::Test
{
protected:
    IntroTest() : m_clock(clock)
    {
        ResetCoreGlobals();
        ResetMovieOwners();
        GetCoreGlobals().installPath = [this] { return dir.str() + "/"; };
        app.SetResourcePath(dir.str() + "/");
        app.SetProgramDir(dir.str() + "/");
    }
    ~IntroTest() override
    {
        app.ShutdownCore();
        ResetMovieOwners();
        ResetCoreGlobals();
    }

    void Prepare(bool withMovieFile)
    {
        if (withMovieFile)
            movietest::WriteTinyAvi(dir, "INTRO.AVI");
        reswriter::ResFileWriter block0;
        std::vector<uint8_t> palette{0, 1};
        for (int i = 0; i < 256; ++i)
            for (int c : {i, 40, 255 - i})
                palette.push_back(uint8_t(c));
        block0.Add("PAL", 0, palette);
        block0.Add("MOV", 100, {'I', 'N', 'T', 'R', 'O', '.', 'A', 'V', 'I', 0});
        ASSERT_TRUE(block0.Write(dir.str() + "/Zudur0.res"));
        for (int block : {1, 4}) {
            reswriter::ResFileWriter w;
            w.Add("SPR", static_cast<uint16_t>(block * 1000), {0});
            ASSERT_TRUE(w.Write(dir.str() + "/Zudur" + std::to_string(block) + ".res"));
        }
        // A resource path set beforehand skips the search that opens block 0.
        app.OpenResourceFile(0, 0);
        app.InitCore();
        app.MarkStarted();
    }

    platform::FakeClock clock{1000};
    platform::HeadlessServices headless;
    platform::ScriptedMessageBox& box = headless.messageBox;
    platform::NullEventQueue& queue = headless.events;
    platform::NullDisplay& display = headless.display;
    kvtest::TempDir dir;
    std::unique_ptr<platform::MovieSystem> movies = platform::MakeFfmpegMovies();

private:
    platform::ScopedClock m_clock;
    platform::ScopedServices m_movies{
        platform::WithService(&platform::Services::movies, movies.get())};

protected:
    StartedApp app;
};

TEST_F(IntroTest, PlaysUntilTheMovieWrapsAndShowsItAtItsPlace)
{
    Prepare(true);
    const uint32_t start = clock.Milliseconds();
    app.PlayIntro();
    const uint32_t took = clock.Milliseconds() - start;
    // The one-second movie ends the intro when it comes round to frame 0.
    EXPECT_GE(took, 1000u);
    EXPECT_LT(took, 1200u);
    EXPECT_TRUE(app.GetMovieList()->IsEmpty());
    // Its last frame is still on screen in its rectangle: the blue square
    // of its corner in the nearest module colour, (10, 40, 245).
    EXPECT_EQ(display.PixelAt(120 + 1, 90 + 1), 10);
    EXPECT_NE(display.PixelAt(119, 89), 10);
    ASSERT_NE(app.GetSoundMgr(), nullptr);
    EXPECT_FALSE(app.GetSoundMgr()->IsReleased());
    EXPECT_TRUE(box.Log().empty());
}

TEST_F(IntroTest, AClickEndsItAndACloseStaysQueued)
{
    Prepare(true);
    queue.Post(platform::kViewWindow, platform::WM_LBUTTONDOWN);
    uint32_t start = clock.Milliseconds();
    app.PlayIntro();
    EXPECT_LT(clock.Milliseconds() - start, 100u);

    queue.Post(platform::kFrameWindow, platform::WM_CLOSE);
    start = clock.Milliseconds();
    app.PlayIntro();
    EXPECT_LT(clock.Milliseconds() - start, 100u);
    platform::Message m;
    EXPECT_TRUE(queue.Peek(m, platform::kAnyWindow, platform::WM_CLOSE, platform::WM_CLOSE,
                           platform::PM_NOREMOVE));
}

TEST_F(IntroTest, AMissingMovieIsSkippedSilently)
{
    Prepare(false);
    const uint32_t start = clock.Milliseconds();
    app.PlayIntro();
    EXPECT_EQ(clock.Milliseconds(), start);
    EXPECT_TRUE(box.Log().empty());
}

} // namespace
