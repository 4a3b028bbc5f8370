/*
 * Checks the text helpers of the simulator as plain functions, with no box or window. A table of
 * cases drives the list line formatter, and a separate test covers the sound file names.
 */
#include "core/sim_text.h"

#include <gtest/gtest.h>

namespace {

struct LineCase
{
    int row, channel, state, delay;
    const char* text;
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class ListLine : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(ListLine, IsFormattedAsTheListShowsIt)
{
    const LineCase& c = GetParam();
    EXPECT_EQ(nidora::FormatListLine(c.row, c.channel, c.state, c.delay), c.text);
}

// Delays are in units of 10 ms. Below 100 they show as milliseconds, so 99 gives 990 ms; from 100
// on they show as seconds without trailing zeros, so 110 gives 1.1 s and 105 gives 1.05 s.
INSTANTIATE_TEST_SUITE_P(Delays, ListLine,
                         ::testing::Values(LineCase{1, 2, -1, 5, " 1. Ch. 2   ON    50 ms"},
                                           LineCase{1, 2, -1, 50, " 1. Ch. 2   ON    500 ms"},
                                           LineCase{3, 1, 0, 100, " 3. Ch. 1   OFF   1 s"},
                                           LineCase{1, 2, -1, 150, " 1. Ch. 2   ON    1.5 s"},
                                           LineCase{12, 4, 0, 0, " 12. Ch. 4   OFF   0 ms"},
                                           LineCase{2, 3, -1, 99, " 2. Ch. 3   ON    990 ms"},
                                           LineCase{2, 3, -1, 105, " 2. Ch. 3   ON    1.05 s"},
                                           LineCase{2, 3, -1, 110, " 2. Ch. 3   ON    1.1 s"},
                                           LineCase{64, 1, 0, 32767,
                                                    " 64. Ch. 1   OFF   327.67 s"}),
                         [](const ::testing::TestParamInfo<LineCase>& info) {
                             // gtest needs a distinct name for each case, made of letters, digits
                             // or underscores.
                             return "Delay" + std::to_string(info.param.delay) + "Row" +
                                    std::to_string(info.param.row);
                         });

TEST(SoundFile, NameHasNoBlank)
{
    EXPECT_EQ(nidora::SoundFileName(7), "Sound7.wav");
    EXPECT_EQ(nidora::SoundFileName(10), "Sound10.wav");
}

} // namespace
