/*
 * Checks file calls that ask the user for the CD and try again when they fail. PromptForCD gives 0
 * for another try and 1 for stop, and the open, read, seek, size, close and CD check tests build
 * on that answer. A scripted message box can change files or the drive state before it answers,
 * which lets a retry succeed. The two global prompt flags outlive a test, so the fixture resets
 * them before and after.
 */
#include "engine/media/FileRetry.h"
#include "media_test_support.h"
#include "platform/services.h"
#include "platform/strings.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>

using namespace mediatest;

namespace {

// Thrown from the host's exit hook, so that control leaves PromptForCD at that point, as it would
// when a real program ends.
struct CancelledExit
{
};

// Member order matters: host and box are declared before the scopes that install them, so on
// destruction each scope is undone while its object still exists.
class FileRetryTest : public ::testing::Test
{
protected:
    FileRetryTest()
        : m_hostScope(host),
          m_boxScope(platform::WithService(&platform::Services::messageBox, &box))
    {
        // Lets the box note the redraw flag at the moment it is shown, which can't be seen once
        // the prompt has returned.
        box.host = &host;
    }

    PromptFlagsReset m_flags;
    TestHost host;
    ScopedMediaHosts m_hostScope;
    ActingMessageBox box;
    platform::ScopedServices m_boxScope;
    kvtest::TempDir dir;
};

TEST_F(FileRetryTest, OkShowsTheInsertCDBoxAndAsksForAnotherTry)
{
    host.SetRedrawOff(false);
    box.steps.push_back({nullptr, platform::IDOK});

    EXPECT_EQ(PromptForCD(), 0);

    ASSERT_EQ(box.texts.size(), 1u);
    EXPECT_EQ(box.texts[0], platform::ProgramString(40000));
    EXPECT_EQ(box.texts[0], "Unable to read from application CD. Please insert CD and press OK\n"
                            " or press CANCEL to exit program.\n");
    EXPECT_EQ(box.captions[0], "Zudur Lab");
    EXPECT_EQ(box.styles[0], platform::MB_OKCANCEL | platform::MB_ICONSTOP);
    // The engine must not redraw under the box; afterwards the flag is as it
    // was and the whole screen is repainted.
    EXPECT_TRUE(box.redrawOffWhileShown[0]);
    EXPECT_FALSE(host.IsRedrawOff());
    EXPECT_EQ(host.events, (std::vector<std::string>{"show cursor", "hide cursor", "invalidate"}));
    EXPECT_FALSE(g_CDPromptCancelled);
}

TEST_F(FileRetryTest, OkKeepsARedrawFlagThatWasAlreadySet)
{
    // The prompt must put back the earlier value, not simply clear the flag, or a caller that had
    // redraw off would get it switched on.
    host.SetRedrawOff(true);
    box.steps.push_back({nullptr, platform::IDOK});
    EXPECT_EQ(PromptForCD(), 0);
    EXPECT_TRUE(host.IsRedrawOff());
}

TEST_F(FileRetryTest, CancelEndsTheProgramAndSilencesLaterPrompts)
{
    host.onExit = [] { throw CancelledExit{}; };
    box.steps.push_back({nullptr, platform::IDCANCEL});

    // The exit hook throws, so nothing after the exit call can be relied on. The cancelled flag
    // must be set all the same.
    EXPECT_THROW(PromptForCD(), CancelledExit);
    EXPECT_TRUE(g_CDPromptCancelled);

    // What shutdown does after that fails at once, without another box.
    EXPECT_EQ(PromptForCD(), 1);
    EXPECT_EQ(FileOpenRetry((dir / "missing.res").string(), "rb"), nullptr);
    EXPECT_EQ(box.texts.size(), 1u);
}

TEST_F(FileRetryTest, CancelWithAHostThatReturnsStops)
{
    // Without an onExit hook the host logs the exit and returns, so PromptForCD has to report stop
    // by itself.
    box.steps.push_back({nullptr, platform::IDCANCEL});
    EXPECT_EQ(PromptForCD(), 1);
    EXPECT_TRUE(g_CDPromptCancelled);
    EXPECT_EQ(host.events.back(), "exit");
}

TEST_F(FileRetryTest, DisabledPromptStopsWithoutABox)
{
    g_CDPromptEnabled = false;
    EXPECT_EQ(PromptForCD(), 1);
    EXPECT_EQ(FileOpenRetry((dir / "missing.res").string(), "rb"), nullptr);
    EXPECT_TRUE(box.texts.empty());
    // Nobody was asked, so nothing was cancelled; the two flags stay independent.
    EXPECT_FALSE(g_CDPromptCancelled);
}

TEST_F(FileRetryTest, OpenIsRetriedOnceTheFileCanBeRead)
{
    const auto path = dir / "Zudur4.res";
    // The file is missing on the first attempt and is written while the box is up, so the attempt
    // after OK finds it.
    box.steps.push_back({[&] { dir.write("Zudur4.res", "data"); }, platform::IDOK});

    FILE* f = FileOpenRetry(path.string(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(box.texts.size(), 1u);
    EXPECT_EQ(FileCloseRetry(f), 0);
}

TEST_F(FileRetryTest, OpenMapsWindowsPathsAndCase)
{
    dir.write("Sub/Zudur4.res", "data");
    // Differs from the stored name by a drive letter, backslashes and upper and lower case, each
    // of which has to be mapped.
    const std::string windowsPath = "C:" + dir.str() + "\\sub\\ZUDUR4.RES";
    FILE* f = FileOpenRetry(windowsPath, "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FileCloseRetry(f), 0);
    EXPECT_TRUE(box.texts.empty());
}

TEST_F(FileRetryTest, ARetriedReadStartsAgainWhereTheFirstAttemptStarted)
{
    // The first attempt gets only part of the block; by the time the user
    // presses OK the rest of the file is there. The retry must read the
    // block from its start, not carry on after the part already read.
    const auto path = dir.write("part.bin", "0123456789");
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fseek(f, 2, SEEK_SET), 0);
    // The stream inside the step closes at its end, so the added bytes are in the file before the
    // box answers OK.
    box.steps.push_back({[&] {
                             std::ofstream out(path, std::ios::binary | std::ios::app);
                             out << "abcdefghij";
                         },
                         platform::IDOK});

    char buffer[12] = {};
    // From position 2 the first attempt finds 8 of the 12 bytes. After the append the file has 20,
    // and a retry from 2 gives "23456789abcd". Carrying on from the end would find just 10 more
    // bytes and fall short again.
    EXPECT_EQ(ReadWithRetry(buffer, 12, 1, f), 1u);
    EXPECT_EQ(std::string(buffer, 12), "23456789abcd");
    EXPECT_EQ(box.texts.size(), 1u);
    std::fclose(f);
}

TEST_F(FileRetryTest, AFailedReadGivesBackTheLastCountWhenTheUserStops)
{
    const auto path = dir.write("short.bin", "0123");
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    g_CDPromptEnabled = false;
    char buffer[8];
    // The file's 4 bytes make 2 whole elements of 2 bytes out of the 4 asked for. The count is in
    // elements, not bytes.
    EXPECT_EQ(ReadWithRetry(buffer, 2, 4, f), 2u);
    std::fclose(f);
}

TEST_F(FileRetryTest, SizeIsThePositionAfterASeekToTheEnd)
{
    const auto path = dir.write("sized.bin", std::string(1234, 'x'));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    int64_t size = -1;
    // The size call reports the current position, so the seek to the end has to come first.
    ASSERT_EQ(SeekWithRetry(f, 0, SEEK_END), 0);
    ASSERT_EQ(FileSizeRetry(f, size), 0);
    EXPECT_EQ(size, 1234);
    std::fclose(f);
}

TEST_F(FileRetryTest, CDCheckIsOffUnlessWindows95)
{
    host.windows95 = false;
    // The drive is made unreadable on purpose: the check must pass without even asking about it.
    host.driveReadable = false;
    EXPECT_EQ(CheckAppCD(), 1);
    EXPECT_TRUE(host.drivesAsked.empty());
    EXPECT_TRUE(box.texts.empty());
}

TEST_F(FileRetryTest, CDCheckLooksAtTheDriveOfTheResourcePathUntilItCanBeRead)
{
    host.windows95 = true;
    host.resourcePath = "e:\\zudur\\";
    host.driveReadable = false;
    box.steps.push_back({nullptr, platform::IDOK});
    box.steps.push_back({[&] { host.driveReadable = true; }, platform::IDOK});

    EXPECT_EQ(CheckAppCD(), 1);
    // Asked once at the start, once after the first OK, when the drive is still unreadable, and
    // once after the second, when the step has made it readable. The root "e:\" is cut from the
    // resource path.
    EXPECT_EQ(host.drivesAsked, (std::vector<std::string>{"e:\\", "e:\\", "e:\\"}));
    EXPECT_EQ(box.texts.size(), 2u);
}

TEST_F(FileRetryTest, CDCheckRefusedByTheUserStopsTheOpen)
{
    host.windows95 = true;
    host.driveReadable = false;
    dir.write("there.res", "data");
    box.steps.push_back({nullptr, platform::IDCANCEL});

    EXPECT_EQ(CheckAppCD(), 0);
    // The file exists, so it is the failed CD check that stops this open. The earlier Cancel keeps
    // it from showing another box.
    EXPECT_EQ(FileOpenRetry((dir / "there.res").string(), "rb"), nullptr);
    EXPECT_EQ(host.drivesAsked.front(), "d:\\");
}

TEST_F(FileRetryTest, CloseClosesTheStreamEvenWhenTheCDCheckFails)
{
    const auto path = dir.write("close.bin", "x");
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Taken before the close, because the stream can't be asked for its descriptor afterwards.
    const int fd = fileno(f);
    host.windows95 = true;
    host.driveReadable = false;
    g_CDPromptEnabled = false;
    EXPECT_EQ(FileCloseRetry(f), 0);
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1); // the descriptor went with the stream
}

} // namespace
