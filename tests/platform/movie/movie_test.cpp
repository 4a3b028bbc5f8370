// The FFmpeg movie layer over a tiny AVI made in the test: length, exact
// seeks, play by the clock with repeat, reverse and speed, notifications,
// frames through the palette.

#include "movie_fixture.h"

#include "platform/clock.h"
#include "platform/ffmpeg/ffmpeg_movie.h"
#include "platform/null/null_display.h"
#include "platform/null/null_events.h"
#include "platform/services.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace movietest;

// A scripted clock and a null event queue stand in for the real ones, so play is driven by hand.
// Members are destroyed in reverse order of declaration: the movie goes before the system that
// opened it, and both go before the queue and the clock, which a movie may still use while it
// shuts down.
class MovieTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // On failure the writer returns its error text instead of a path, so the reason shows up
        // in the message of the assert below.
        path = WriteTinyAvi(dir);
        uint32_t error = 0;
        movie = movies->Open(path, error);
        // A fatal failure in SetUp keeps the test body from running, so the tests use movie
        // without checking it again.
        ASSERT_TRUE(movie) << path << " error " << error;
    }

    // Samples the pixel at x = 10, y = 6, which lies outside the blue square. Its offset is (16 *
    // 6 + 10) * 3 + 2 = 320, the third byte of a blue, green, red triple. An empty frame gives -1,
    // which no frame's red can equal.
    int RedShown()
    {
        std::vector<uint8_t> bgr;
        EXPECT_EQ(movie->GetFrame(bgr), 0u);
        return bgr.empty() ? -1 : bgr[(kWidth * 6 + 10) * 3 + 2];
    }

    kvtest::TempDir dir;
    platform::FakeClock clock{5000};
    platform::ScopedClock scopedClock{clock};
    platform::NullEventQueue queue;
    platform::ScopedServices scopedQueue{
        platform::WithService(&platform::Services::events, &queue)};
    std::unique_ptr<platform::MovieSystem> movies = platform::MakeFfmpegMovies();
    std::unique_ptr<platform::Movie> movie;
    std::string path;
};

TEST_F(MovieTest, KnowsItsSizeLengthAndRate)
{
    EXPECT_EQ(movie->Width(), kWidth);
    EXPECT_EQ(movie->Height(), kHeight);
    EXPECT_EQ(movie->FrameCount(), 10u);
    // The rate is scaled by 1000: 10 frames a second reads as 10000.
    EXPECT_EQ(movie->FrameRate(), 10000u);
    EXPECT_EQ(movie->Position(), 0u);
    const platform::MovieRect r = movie->Destination();
    EXPECT_EQ(r.Width(), kWidth);
    EXPECT_EQ(r.Height(), kHeight);
}

TEST_F(MovieTest, SeeksAreExactBothWays)
{
    // The order mixes jumps ahead, jumps back and one step to the next frame (5 to 6). With the
    // fixture's keyframe interval of 4 not every target can be a keyframe, so decoding has to run
    // on to the exact frame.
    for (uint32_t frame : {7u, 3u, 9u, 0u, 5u, 6u, 1u}) {
        ASSERT_EQ(movie->Seek(frame), 0u);
        EXPECT_EQ(movie->Position(), frame);
        // The position alone could be a mere counter; the colour proves that the picture moved
        // too. Frame 7, for example, has red 140.
        EXPECT_EQ(RedShown(), RedOf(static_cast<int>(frame))) << frame;
    }
    // Ten frames are numbered 0 to 9, so 10 is the first one refused.
    EXPECT_EQ(movie->Seek(10), platform::MCIERR_OUTOFRANGE);
}

// One play: start at from, let after milliseconds pass, expect position. A speed of 1000 is
// normal.
struct PlayCase
{
    const char* name;
    uint32_t from;
    bool reverse;
    uint32_t speed;
    uint32_t after;
    uint32_t position;
};

TEST_F(MovieTest, PlaysByTheClockWithRepeatReverseAndSpeed)
{
    // A frame lasts 100 ms at normal speed and a part of a frame is dropped: 250 ms is 2.5 frames
    // and shows 2. Passing an end wraps over the ten frames: 1350 ms is 13 frames, hence 3, and 7
    // frames back from 5 is -2, hence 8. Speed scales the time first, so 200 ms at 2000 counts as
    // 400 ms.
    const PlayCase cases[] = {
        {"forwards", 0, false, 1000, 250, 2},
        {"wraps to the start", 0, false, 1000, 1050, 0},
        {"second pass", 0, false, 1000, 1350, 3},
        {"backwards", 5, true, 1000, 200, 3},
        {"backwards wraps to the end", 5, true, 1000, 700, 8},
        {"double speed", 0, false, 2000, 200, 4},
        {"half speed", 0, false, 500, 400, 2},
    };
    for (const PlayCase& c : cases) {
        // The cases share one movie, so each sets its own start and speed before playing.
        movie->Seek(c.from);
        movie->SetSpeed(c.speed);
        ASSERT_EQ(movie->Play(c.reverse, true, platform::kAnyWindow, 1), 0u);
        clock.Advance(c.after);
        // Nothing calls Service between the advance and these reads: position and picture follow
        // from the clock alone.
        EXPECT_EQ(movie->Position(), c.position) << c.name;
        EXPECT_TRUE(movie->IsPlaying()) << c.name;
        EXPECT_EQ(RedShown(), RedOf(static_cast<int>(c.position))) << c.name;
        movie->Stop();
        EXPECT_FALSE(movie->IsPlaying());
    }
}

TEST_F(MovieTest, TheEndOfAPlayIsPostedToTheWindow)
{
    movie->Seek(8);
    movie->Play(false, false, platform::kViewWindow, 7);
    // From frame 8 the end is at most 200 ms away, so 500 ms runs well past it. Without repeat the
    // movie stops on the last frame, 9, rather than wrapping.
    clock.Advance(500);
    movie->Service();
    EXPECT_FALSE(movie->IsPlaying());
    EXPECT_EQ(movie->Position(), 9u);
    platform::Message m;
    // PM_REMOVE takes the message out of the queue; left there, it would turn up among the codes
    // gathered below.
    ASSERT_TRUE(queue.Peek(m, platform::kAnyWindow, platform::MM_MCINOTIFY, platform::MM_MCINOTIFY,
                           platform::PM_REMOVE));
    EXPECT_EQ(m.window, platform::kViewWindow);
    EXPECT_EQ(m.wParam, platform::MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(m.lParam, 7);

    // A play replaced by another is superseded; a stopped one aborted.
    movie->Seek(0);
    movie->Play(false, true, platform::kViewWindow, 7);
    movie->Play(true, true, platform::kViewWindow, 7);
    movie->Stop();
    std::vector<uintptr_t> codes;
    while (queue.Peek(m, platform::kAnyWindow, platform::MM_MCINOTIFY, platform::MM_MCINOTIFY,
                      platform::PM_REMOVE))
        codes.push_back(m.wParam);
    // Comparing the whole list checks the order and also that the last Stop posted one message,
    // not two.
    EXPECT_EQ(codes, (std::vector<uintptr_t>{platform::MCI_NOTIFY_SUPERSEDED,
                                             platform::MCI_NOTIFY_ABORTED}));
}

TEST_F(MovieTest, FramesAreShownThroughThePaletteInTheirRectangle)
{
    platform::PaletteEntry palette[256];
    // A grey ramp fills the table first, so the three colours set next compete with other
    // candidates.
    for (int i = 0; i < 256; ++i)
        palette[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    palette[37] = {RedOf(3), 40, 0, 0};
    palette[38] = {0, 40, 255, 0};
    palette[39] = {uint8_t(RedOf(3) + 4), 42, 0, 0}; // near, not equal: 37 is exact
    movie->SetPalette(palette);
    movie->SetDestination({20, 10, 20 + kWidth, 10 + kHeight});
    movie->Seek(3);
    platform::NullDisplay display(64, 48);
    ASSERT_EQ(movie->Show(display), 0u);
    // Display pixel (30, 16) is frame pixel (10, 6), the background of frame 3: red 60, green 40,
    // blue 0, which is entry 37.
    EXPECT_EQ(display.PixelAt(20 + 10, 10 + 6), 37);
    EXPECT_EQ(display.PixelAt(20 + 1, 10 + 1), 38);
    EXPECT_EQ(display.PixelAt(19, 10), 0); // outside the rectangle

    // A larger rectangle stretches the frame.
    movie->SetDestination({0, 0, kWidth * 2, kHeight * 2});
    movie->Show(display);
    // At twice the size the 4 x 4 square covers 8 x 8 pixels: (7, 7) is its last pixel and (8, 8)
    // the first one beyond it.
    EXPECT_EQ(display.PixelAt(7, 7), 38);
    EXPECT_EQ(display.PixelAt(8, 8), 37);
}

TEST_F(MovieTest, PlayingShowsNewFramesWhenServiced)
{
    platform::NullDisplay display(64, 48);
    // No test line calls Show here; Service finds the display through the registered services.
    platform::ScopedServices scoped(platform::WithService(&platform::Services::display, &display));
    platform::PaletteEntry palette[256];
    // Green 40 and blue 0 match the frame's background, so the palette index on the display equals
    // the frame's red: 80 for frame 4.
    for (int i = 0; i < 256; ++i)
        palette[i] = {uint8_t(i), 40, 0, 0};
    movie->SetPalette(palette);
    movie->Play(false, true, platform::kAnyWindow, 1);
    clock.Advance(400);
    movie->Service();
    EXPECT_EQ(display.PixelAt(10, 6), RedOf(4));
    movie->SetVideo(false);
    clock.Advance(100);
    movie->Service();
    // With video off the clock has reached frame 5, whose red is 100, yet the display keeps the 80
    // drawn before.
    EXPECT_EQ(display.PixelAt(10, 6), RedOf(4));
}

TEST(MovieOpenTest, BadFilesGiveClearErrors)
{
    kvtest::TempDir dir;
    auto movies = platform::MakeFfmpegMovies();
    uint32_t error = 0;
    EXPECT_FALSE(movies->Open((dir / "none.avi").string(), error));
    EXPECT_EQ(error, platform::MCIERR_FILE_NOT_FOUND);
    EXPECT_FALSE(
        movies->Open(dir.write("junk.avi", "RIFF....AVI LIST not really").string(), error));
    EXPECT_EQ(error, platform::MCIERR_INVALID_FILE);

    const std::string good = WriteTinyAvi(dir);
    std::string bytes = kvtest::TempDir::read(good);
    // The cuts fall 100 bytes into the file, halfway, and 10 bytes before the end.
    for (size_t cut : {size_t(100), bytes.size() / 2, bytes.size() - 10}) {
        const std::string part = dir.write("cut.avi", bytes.substr(0, cut)).string();
        // A cut file may open or be refused. Both outcomes pass, but a refusal has to carry the
        // invalid file code.
        auto movie = movies->Open(part, error);
        if (movie) {
            // What opens must seek and play without failing on the missing end.
            for (uint32_t f = 0; f < movie->FrameCount(); ++f)
                movie->Seek(f);
        } else {
            EXPECT_EQ(error, platform::MCIERR_INVALID_FILE);
        }
    }
    // A picture far beyond any screen is refused before it is decoded.
    EXPECT_FALSE(movies->Open(WriteTinyAvi(dir, "wide.avi", 2100, 4), error));
    EXPECT_EQ(error, platform::MCIERR_INVALID_FILE);
    EXPECT_TRUE(movies->Open(WriteTinyAvi(dir, "screen.avi", 640, 480), error));
    EXPECT_NE(platform::MovieErrorText(platform::MCIERR_INVALID_FILE).find("damaged"),
              std::string::npos);
}

} // namespace
