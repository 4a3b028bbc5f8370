// Movies of the engine over the FFmpeg layer, headless: the flat movie API,
// the owner registry, the frame grab and the screen keeping out of a movie.

#include "movie_fixture.h"

#include "engine/media/CCorPalette.h"
#include "engine/media/CMciAvi.h"
#include "engine/media/CMovieList.h"
#include "engine/media/COffScreen.h"
#include "engine/media/CSprite.h"
#include "engine/media/CSpriteCache.h"
#include "engine/media/MovieApi.h"
#include "engine/runtime/CoreApp.h"
#include "engine/runtime/CoreGlobals.h"
#include "platform/clock.h"
#include "platform/ffmpeg/ffmpeg_movie.h"
#include "platform/msgbox.h"
#include "platform/null/null_services.h"
#include "tools/reswriter/ResWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace movietest;

constexpr int kW = 64;
constexpr int kH = 48;

// A bare application for the core: its overrides do nothing or answer with fixed values, and each
// module gets the one jump table held here. The resource files the fixture writes are named after
// GetAppName plus a block number.
class MovieApp : public CCoreApp
{
public:
    const char* GetAppName() override { return "Zudur"; }
    const char* GetTitle() override { return "Test Title"; }
    const char* GetVersion() override { return "1.01"; }
    void OnStartApplication() override {}
    void OnEndApplication() override {}
    ModuleJumpTable* ApplicationJumpTable(int) override { return &table; }
    void QuitApplication() override {}
    int16_t ExecuteAdultSection() override { return -1; }
    BOOL GetCurrentUserAndPath(char*, int, char*, int) override { return 0; }
    void GetScreenSize(int* width, int* height) override
    {
        *width = kW;
        *height = kH;
    }
    double GetPaletteBrightness(int) override { return 1.0; }
    void SetStartedFlag() { m_bStarted = 1; }
    ModuleJumpTable table{};
};

// Palette entry i is (i, 40, 0), or (255 - i, 40, 0) reversed, except the
// blue of the movie's square.
std::vector<uint8_t> Palette(bool reversed = false)
{
    std::vector<uint8_t> item{0, 1};
    for (int i = 0; i < 256; ++i) {
        // Entry 250 has its green and blue replaced but keeps its red, so it is (250, 0, 255), or
        // (5, 0, 255) reversed.
        item.push_back(uint8_t(reversed ? 255 - i : i));
        item.push_back(i == 250 ? 0 : 40);
        item.push_back(i == 250 ? 255 : 0);
    }
    return item;
}

std::vector<uint8_t> Name(const std::string& s, bool terminate = true)
{
    std::vector<uint8_t> v(s.begin(), s.end());
    if (terminate)
        v.push_back(0);
    return v;
}

// Builds a fresh engine for each test: a temporary folder with a small movie and two resource
// files, a fake clock, a headless display and the FFmpeg movie service. Time moves only through
// clock.Advance, so the expected movie times are exact. Core globals and movie owners outlive a
// test, so they are reset both before and after it.
class MovieApiTest : public ::testing::Test
{
protected:
    MovieApiTest() : m_clock(clock)
    {
        ResetCoreGlobals();
        ResetMovieOwners();
        WriteTinyAvi(dir, "tiny.avi");
        reswriter::ResFileWriter block0;
        block0.Add("PAL", 0, Palette());
        EXPECT_TRUE(block0.Write(dir.str() + "/Zudur0.res"));
        // Module ids: 100 of module 1 is 1100.
        reswriter::ResFileWriter block1;
        block1.Add("PAL", 1000, Palette());
        block1.Add("PAL", 1001, Palette(true));
        block1.Add("MOV", 1100, Name("TINY.AVI")); // found whatever its case
        block1.Add("MOV", 1101, Name("missing.avi"));
        block1.Add("MOV", 1102, Name("tiny.avi", false));
        block1.Add("MOV", 1103, Name(std::string(300, 'a')));
        EXPECT_TRUE(block1.Write(dir.str() + "/Zudur1.res"));
        app.SetResourcePath(dir.str() + "/");
        app.SetProgramDir(dir.str() + "/");
        // Block 0 is opened ahead of InitCore, and module 1 is entered last, with the core up and
        // marked as started. From then on a short id such as 100 means item 1100.
        app.OpenResourceFile(0, 0);
        app.InitCore();
        app.SetStartedFlag();
        app.EnterModule(1, 1);
    }
    ~MovieApiTest() override
    {
        // Runs in the destructor body, while the display, clock and movie service are all still
        // alive.
        app.ShutdownCore();
        ResetMovieOwners();
        ResetCoreGlobals();
    }

    // Searches the palette the app has at the time of the call, so one colour can give another
    // index after LoadPalette. The display holds indexes, not colours, which is why the tests
    // compare through this.
    int Nearest(uint8_t r, uint8_t g, uint8_t b)
    {
        return platform::NearestPaletteIndex(r, g, b, app.GetPalette()->GetPalId().GetEntries());
    }

    // Members are built in declaration order and destroyed in reverse. The scoped overrides below
    // use clock and movies, so they come after both, and app is last so that it goes away while
    // the overrides are still in place. box and display refer into headless and have to follow it.
    platform::FakeClock clock{1000};
    platform::HeadlessServices headless{kW, kH};
    platform::ScriptedMessageBox& box = headless.messageBox;
    platform::NullDisplay& display = headless.display;
    kvtest::TempDir dir;
    std::unique_ptr<platform::MovieSystem> movies = platform::MakeFfmpegMovies();

private:
    platform::ScopedClock m_clock;
    platform::ScopedServices m_movies{
        platform::WithService(&platform::Services::movies, movies.get())};

protected:
    MovieApp app;
};

TEST_F(MovieApiTest, OpensAtItsPositionAndOwnSizeAndTheScreenKeepsOut)
{
    CMciAvi* movie = NewMovie(10, 5, 100);
    ASSERT_NE(movie, nullptr);
    DibRect r;
    ASSERT_EQ(movie->GetRect(&r), 0u);
    EXPECT_EQ(r, (DibRect{10, 5, 10 + kWidth, 5 + kHeight}));
    EXPECT_TRUE(app.AreMoviesOpen());
    EXPECT_EQ(app.GetMovieList()->GetCount(), 1u);
    EXPECT_EQ(MovieDuration(movie), 600);

    // The first frame shows through the screen palette on a paint, and a
    // full redraw of the screen leaves it alone.
    DispatchMovieMessage(platform::kViewWindow, platform::WM_PAINT, 0, 0);
    movie->Show(1);
    // Points are the movie's corner plus a local offset: (10, 6) lies where the red follows the
    // frame number, 0 for the first frame, and (1, 1) lies in the blue square.
    EXPECT_EQ(display.PixelAt(10 + 10, 5 + 6), Nearest(0, 40, 0));
    EXPECT_EQ(display.PixelAt(10 + 1, 5 + 1), Nearest(0, 40, 255));
    app.DrawScreen(nullptr);
    EXPECT_EQ(display.PixelAt(10 + 1, 5 + 1), Nearest(0, 40, 255));
    EXPECT_NE(display.PixelAt(9, 5), Nearest(0, 40, 255));

    KillMovie(movie);
    EXPECT_FALSE(app.AreMoviesOpen());
    EXPECT_TRUE(app.GetMovieList()->IsEmpty());
    app.DrawScreen(nullptr);
    EXPECT_NE(display.PixelAt(10 + 1, 5 + 1), Nearest(0, 40, 255));
}

// The drag loop's copies of the work page to the window keep out of a
// showing movie as a full redraw does.
TEST_F(MovieApiTest, CopiesOfTheWorkPageToTheWindowLeaveAShowingMovieAlone)
{
    CMciAvi* movie = NewMovie(10, 5, 100);
    ASSERT_NE(movie, nullptr);
    DispatchMovieMessage(platform::kViewWindow, platform::WM_PAINT, 0, 0);
    movie->Show(1);
    ASSERT_EQ(display.PixelAt(10 + 1, 5 + 1), Nearest(0, 40, 255));
    app.PresentWorkRect(DibRect{0, 0, kW, kH});
    EXPECT_EQ(display.PixelAt(10 + 1, 5 + 1), Nearest(0, 40, 255));
    EXPECT_NE(display.PixelAt(9, 5), Nearest(0, 40, 255));
    // The movie is hidden but still open, so it is showing, not being open, that keeps the copy
    // out.
    movie->Show(0);
    app.PresentWorkRect(DibRect{0, 0, kW, kH});
    EXPECT_NE(display.PixelAt(10 + 1, 5 + 1), Nearest(0, 40, 255))
        << "a hidden movie is drawn over";
    KillMovie(movie);
}

// Every transition keeps out of a showing movie as the plain copy does, and
// shows the new picture everywhere around it.
TEST_F(MovieApiTest, TransitionsLeaveAShowingMovieAlone)
{
    CMciAvi* movie = NewMovie(10, 5, 100);
    ASSERT_NE(movie, nullptr);
    DibRect m;
    ASSERT_EQ(movie->GetRect(&m), 0u);
    auto inMovie = [&](int x, int y) {
        return x >= m.left && x < m.right && y >= m.top && y < m.bottom;
    };
    for (int16_t code : {-2, -1, 1, 2, 3, 4, 7, 8, 9, 10}) {
        SCOPED_TRACE("transition " + std::to_string(code));
        DispatchMovieMessage(platform::kViewWindow, platform::WM_PAINT, 0, 0);
        movie->Show(1);
        std::vector<uint8_t> frame;
        // Read row by row, the order in which the scan below fills after, so the two vectors line
        // up pixel for pixel.
        for (int y = m.top; y < m.bottom; ++y)
            for (int x = m.left; x < m.right; ++x)
                frame.push_back(display.PixelAt(x, y));
        ASSERT_EQ(display.PixelAt(11, 6), Nearest(0, 40, 255)) << "the movie shows";

        if (code == 4)
            app.SaveWorkPage(); // the dissolve starts from the picture shown
        // Each code gets its own fill, from 98 for -2 to 110 for 10, so pixels left over from the
        // previous round count as wrong.
        const uint8_t colour = uint8_t(100 + code);
        app.GetBackgroundPage()->Fill(colour);
        app.DrawScreen(nullptr, nullptr, code);

        std::vector<uint8_t> after;
        int wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                if (inMovie(x, y))
                    after.push_back(display.PixelAt(x, y));
                else if (display.PixelAt(x, y) != colour)
                    ++wrong;
            }
        EXPECT_EQ(after, frame) << "the transition painted over the movie";
        EXPECT_EQ(wrong, 0) << "pixels around the movie do not show the new picture";
    }
    KillMovie(movie);
}

TEST_F(MovieApiTest, MissingAndMalformedMoviesGiveNoMovie)
{
    EXPECT_EQ(NewMovie(0, 0, 101), nullptr); // the file is missing
    EXPECT_EQ(NewMovie(0, 0, 103), nullptr); // the name is too long
    EXPECT_EQ(NewMovie(0, 0, 555), nullptr); // no such item
    // A failed open must leave nothing behind: no list entry, no open flag and, as the last check
    // shows, no message box.
    EXPECT_TRUE(app.GetMovieList()->IsEmpty());
    EXPECT_FALSE(app.AreMoviesOpen());
    EXPECT_EQ(MovieFileExists(100), 1);
    EXPECT_EQ(MovieFileExists(101), 0);
    // An item without its NUL ends at the item's end.
    EXPECT_EQ(MovieFileExists(102), 1);
    EXPECT_EQ(MovieFilePath(102), dir.str() + "/tiny.avi");
    // Until here the path ended in a slash and the name was simply appended. Without a trailing
    // separator a backslash goes between folder and name.
    app.SetResourcePath(dir.str());
    EXPECT_EQ(MovieFilePath(102), dir.str() + "\\tiny.avi");
    EXPECT_TRUE(box.Log().empty());
}

TEST_F(MovieApiTest, PlaysRepeatsAndRunsBackwardsInTime)
{
    CMciAvi* movie = NewMovie(0, 0, 100);
    ASSERT_NE(movie, nullptr);
    MovieStart(movie);
    EXPECT_EQ(MovieIsPlaying(movie), 1);
    EXPECT_EQ(MovieGetVelocity(movie), 600);
    // Times are in 600ths of a second, so a frame at 10 a second lasts 60. 250 ms is 150 units,
    // but the time reported is the start of the frame shown, 2 * 60 = 120.
    clock.Advance(250);
    EXPECT_EQ(MovieGetTime(movie), 120); // frame 2 of 10 a second
    // Now 1050 ms after the start, 50 ms past the movie's full second, which is frame 0 of the
    // next round.
    clock.Advance(800);
    EXPECT_EQ(MovieGetTime(movie), 0); // wrapped to the start
    MovieStop(movie);
    EXPECT_EQ(MovieIsPlaying(movie), 0);
    EXPECT_EQ(MovieGetVelocity(movie), 0);

    MovieSetTime(movie, 300);
    EXPECT_EQ(MovieGetTime(movie), 300);
    MovieSetVelocity(movie, -600);
    EXPECT_EQ(MovieGetVelocity(movie), -600);
    // 200 ms at -600 a second is -120 units, from 300 to 180.
    clock.Advance(200);
    EXPECT_EQ(MovieGetTime(movie), 180);
    // The movie already runs backwards and keeps its -600, so this call is not a toggle.
    MovieReverse(movie);
    EXPECT_EQ(MovieGetVelocity(movie), -600);
    MovieSetVelocity(movie, 1200);
    EXPECT_EQ(MovieGetVelocity(movie), 600); // the velocity flag is cleared again
    // The getter says 600, yet the play runs at 1200: 100 ms moves it 120 units, from 180 to 300,
    // where 600 would reach only 240.
    clock.Advance(100);
    EXPECT_EQ(MovieGetTime(movie), 180 + 120);
    KillMovie(movie);
}

TEST_F(MovieApiTest, NullMoviesAnswerNeutrally)
{
    EXPECT_EQ(MovieGetTime(nullptr), -1);
    EXPECT_EQ(MovieDuration(nullptr), -1);
    EXPECT_EQ(MovieGetVelocity(nullptr), -1);
    EXPECT_EQ(MovieIsPlaying(nullptr), 0);
    EXPECT_EQ(NewSpriteFromMovie(nullptr, 0), -1);
    // These calls return nothing to compare; they only have to come back without touching the null
    // movie.
    MovieStart(nullptr);
    MovieReverse(nullptr);
    MovieStop(nullptr);
    MovieShow(nullptr, 1);
    MovieSetVelocity(nullptr, 600);
    MovieSetTime(nullptr, 10);
    KillMovie(nullptr);
}

TEST_F(MovieApiTest, FrameGrabsMapThroughTheMoviePalette)
{
    CMciAvi* movie = NewMovie(0, 0, 100);
    ASSERT_NE(movie, nullptr);
    const int16_t id = NewSpriteFromMovie(movie, 180); // frame 3
    ASSERT_GE(id, 0);
    // The id handed back is not the cache's key; ResolveResourceId turns it into the one to look
    // up.
    CSprite* sprite = app.GetSpriteCache()->Get(app.ResolveResourceId(id, kResTypeSprite), false);
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->GetWidth(), kWidth);
    ASSERT_EQ(sprite->GetHeight(), kHeight);
    // Rows are stepped by GetRowBytes, since a stored row can be longer than the sprite is wide.
    // The two points are the ones the screen checks use, with row 0 at the top.
    const uint8_t* bits = sprite->GetBits();
    EXPECT_EQ(bits[6 * sprite->GetRowBytes() + 10], Nearest(RedOf(3), 40, 0));
    EXPECT_EQ(bits[1 * sprite->GetRowBytes() + 1], Nearest(0, 40, 255));
    EXPECT_TRUE(sprite->IsTransparent());

    CMciAvi closed;
    EXPECT_EQ(closed.CreateSpriteFromPosition(0), -1);
    KillMovie(movie);
}

// The screen's palette is the only one movies map through: whichever palette
// the module loaded last, for movies opened before it and for movies made
// without the movie API alike.
TEST_F(MovieApiTest, MoviesMapThroughThePaletteTheScreenHasNow)
{
    CMciAvi* made = NewMovie(0, 0, 100);
    ASSERT_NE(made, nullptr);
    CMciAvi opened;
    const DibPoint origin{0, 0};
    ASSERT_EQ(opened.Open(platform::kViewWindow, dir.str() + "/tiny.avi", &origin, nullptr,
                          kMovieUsePalette),
              0u);
    // Keeps the index under the first palette, where red rises with the index; in palette 1001 it
    // falls. If both gave the same index, the checks below would pass even with the old palette
    // still in use.
    const int first = Nearest(RedOf(3), 40, 0);
    ASSERT_TRUE(app.LoadPalette(1001, 0));
    ASSERT_NE(Nearest(RedOf(3), 40, 0), first) << "the two palettes tell the red apart";

    for (CMciAvi* movie : {made, &opened}) {
        SCOPED_TRACE(movie == made ? "made by the movie API" : "opened by itself");
        const int16_t id = movie->CreateSpriteFromPosition(180); // frame 3
        ASSERT_GE(id, 0);
        CSprite* sprite =
            app.GetSpriteCache()->Get(app.ResolveResourceId(id, kResTypeSprite), false);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->GetBits()[6 * sprite->GetRowBytes() + 10], Nearest(RedOf(3), 40, 0));
    }

    // A play started now shows its frames through the new palette too.
    MovieStart(made);
    // The frame comes from the reported time at 60 units a frame, so the expected red fits
    // whichever frame is shown.
    const int frame = MovieGetTime(made) / 60;
    DispatchMovieMessage(platform::kViewWindow, platform::WM_PAINT, 0, 0);
    EXPECT_EQ(display.PixelAt(10, 6), Nearest(RedOf(frame), 40, 0));
    KillMovie(made);
}

TEST_F(MovieApiTest, TheMoviesOpenFlagFollowsTheLastMovie)
{
    CMciAvi* a = NewMovie(0, 0, 100);
    CMciAvi* b = NewMovie(20, 20, 100);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->GetDeviceId(), b->GetDeviceId()); // two opens of one file never collide
    KillMovie(a);
    EXPECT_TRUE(app.AreMoviesOpen());
    KillMovie(b);
    EXPECT_FALSE(app.AreMoviesOpen());
}

TEST_F(MovieApiTest, NotificationsReachTheirMovieAndStopIt)
{
    CMciAvi* movie = NewMovie(0, 0, 100);
    ASSERT_NE(movie, nullptr);
    MovieStart(movie);
    EXPECT_EQ(movie->GetState(), 1u);
    // The dispatch returns the movie it found by window and device id, even when the notification
    // changes nothing about the play.
    EXPECT_EQ(DispatchMovieMessage(platform::kViewWindow, platform::MM_MCINOTIFY,
                                   platform::MCI_NOTIFY_ABORTED, movie->GetDeviceId()),
              movie);
    EXPECT_TRUE(movie->IsPlaying()); // aborted changes nothing
    DispatchMovieMessage(platform::kViewWindow, platform::MM_MCINOTIFY,
                         platform::MCI_NOTIFY_FAILURE, movie->GetDeviceId());
    EXPECT_FALSE(movie->IsPlaying());
    EXPECT_EQ(movie->GetState(), 0u);
    // The right device id under a window that does not own the movie finds nothing: both have to
    // match.
    EXPECT_EQ(DispatchMovieMessage(platform::kFrameWindow, platform::MM_MCINOTIFY, 1,
                                   movie->GetDeviceId()),
              nullptr);
    KillMovie(movie);
}

TEST_F(MovieApiTest, TheSixthOwnerWindowIsRefused)
{
    // Holds the five movies open so that registry slots 0 to 4 stay taken while the sixth is
    // tried. Windows 10 to 14 fill them in order, hence w - 10.
    std::vector<std::unique_ptr<CMciAvi>> owned;
    const std::string path = dir.str() + "/tiny.avi";
    for (platform::WindowId w = 10; w < 15; ++w) {
        owned.push_back(std::make_unique<CMciAvi>());
        ASSERT_EQ(owned.back()->OpenDevice(w, path), 0u);
        EXPECT_EQ(FindMovieOwner(w), static_cast<int>(w - 10));
    }
    auto sixth = std::make_unique<CMciAvi>();
    EXPECT_EQ(sixth->OpenDevice(99, path), 0u); // it plays, unrouted
    EXPECT_EQ(FindMovieOwner(99), -1);
    // Lookup by device goes through the owner window, so without a slot even a valid device id
    // finds no movie.
    EXPECT_EQ(FindMovieByDevice(99, sixth->GetDeviceId()), nullptr);
}

TEST_F(MovieApiTest, CloseWhenDoneMoviesOutliveTheirOwnCalls)
{
    // Made with 1, the movie disposes of itself after closing, so the test never deletes it. After
    // the failed open the object stays readable until DeleteClosedMovies runs; the pointer must
    // not be used past that call.
    auto* failing = new CMciAvi(1);
    EXPECT_NE(failing->OpenDevice(platform::kViewWindow, dir.str() + "/none.avi"), 0u);
    EXPECT_EQ(failing->GetDeviceId(), 0); // still a live object here
    CMciAvi::DeleteClosedMovies();

    auto* playing = new CMciAvi(1);
    ASSERT_EQ(playing->Open(platform::kViewWindow, dir.str() + "/tiny.avi", nullptr, nullptr, 3),
              0u);
    playing->Play(nullptr, nullptr, 3);
    // Read before the dispatch, because the movie must not be touched once its end has been
    // handled.
    const uint16_t device = playing->GetDeviceId();
    // The end of its play closes it; the dispatch hands back no dead movie.
    EXPECT_EQ(DispatchMovieMessage(platform::kViewWindow, platform::MM_MCINOTIFY,
                                   platform::MCI_NOTIFY_SUCCESSFUL, device),
              nullptr);
    EXPECT_EQ(FindMovieByDevice(platform::kViewWindow, device), nullptr);
}

// One case for TimeToFrame: rate is in frames per 1000 seconds, time in 600ths of a second, and
// frame is the expected result.
struct Conversion
{
    uint32_t rate;
    uint32_t time;
    uint32_t frame;
};

TEST(MovieTimeTest, ConvertsWithTheExactRate)
{
    // The frame is time * rate / 600000 rounded down: 6000 * 29970 / 600000 is 299.7, so 299, and
    // 600 * 500 / 600000 is 0.5, so 0.
    const Conversion cases[] = {
        {15000, 600, 15}, {15000, 40, 1}, {29970, 600, 29}, {29970, 6000, 299},
        {500, 1200, 1},   {500, 600, 0},  {10000, 0, 0},
    };
    for (const Conversion& c : cases)
        EXPECT_EQ(CMciAvi::TimeToFrame(c.time, c.rate), c.frame) << c.rate << " " << c.time;
    // The way back is frame * 600000 / rate, also rounded down: 299 * 600000 / 29970 is about
    // 5985.99, so 5985. A rate of 0 answers 0 instead of dividing by it.
    EXPECT_EQ(CMciAvi::FrameToTime(299, 29970), 5985u);
    EXPECT_EQ(CMciAvi::FrameToTime(1, 500), 1200u);
    EXPECT_EQ(CMciAvi::FrameToTime(5, 0), 0u);
}

} // namespace
