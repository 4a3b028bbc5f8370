/*
 * Tests two encoders that turn lists from the sources into binary items: layouts given as numbers,
 * and file type lists given as text. Expected bytes are spelled out, as the layout in memory is
 * what counts, and malformed input must raise a BuildError.
 */
#include "tools/resbuild/Error.h"
#include "tools/resbuild/Items.h"

#include <gtest/gtest.h>

using namespace resbuild;

namespace {

using Bytes = std::vector<uint8_t>;

TEST(TableItems, LayoutsAreTaggedWordGroups)
{
    const Bytes one = EncodeLayout({1, 13, 1, 0, 0, 200, 0, 7, 0, 0, 0}, "f", 1).data;
    Bytes expected = {'2', 'v', 'T', 'L', 1, 0, 13, 0, 1, 0, 0, 0, 0,
                      0,   200, 0,   0,   0, 7, 0,  0, 0, 0, 0, 0, 0};
    EXPECT_EQ(one, expected);
    // Negative numbers are stored as 16-bit two's complement, low byte first: -22500 becomes
    // 0xA81C, so byte 6 is 0x1C.
    EXPECT_EQ(EncodeLayout({1, -22500, 1, 2, 3, 4, 5, 6, 7, 8, 0}, "f", 1).data[6], 0x1C);
    for (const std::vector<int64_t>& bad :
         std::vector<std::vector<int64_t>>{{}, {0}, {2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}, {0, 0, 5}}) {
        EXPECT_THROW(EncodeLayout(bad, "f", 1), BuildError) << bad.size();
    }
}

TEST(TableItems, FileTypeLists)
{
    // The filter text is stored first with a closing zero, and the comment line leaves no trace in
    // the item.
    const Bytes list = EncodeFileTypes("filter Pictures (*.bmp)|*.bmp||\n"
                                       "# the signature\n"
                                       "type bmp 0 42 4D\n",
                                       "f")
                           .data;
    const std::string text = "Pictures (*.bmp)|*.bmp||";
    Bytes expected(text.begin(), text.end());
    for (uint8_t b : Bytes{0, 1, 0, 'b', 'm', 'p', 0, 0, 2, 0x42, 0x4D})
        expected.push_back(b);
    EXPECT_EQ(list, expected);
    EXPECT_THROW(EncodeFileTypes("type bmp 0 42\n", "f"), BuildError);
    // 300 does not fit in the single byte that holds this number.
    EXPECT_THROW(EncodeFileTypes("filter x||\ntype bmp 300 42\n", "f"), BuildError);
    EXPECT_THROW(EncodeFileTypes("filter x||\nsomething else\n", "f"), BuildError);
}

} // namespace
