/*
 * Checks the encoders for number items, string lists, scripts and movie names without a manifest
 * or files. Numbers or source text go in, and the resulting bytes and references are compared with
 * values written out by hand. Instr and Join put together the expected bytes of a script. The
 * fault tables expect the message to begin with the file name and line that were passed in.
 */
#include "build_error_of.h"

#include "tools/resbuild/Error.h"
#include "tools/resbuild/Items.h"

#include <gtest/gtest.h>

#include <functional>

using namespace resbuild;

namespace {

using Bytes = std::vector<uint8_t>;

using resbuildtest::ErrorOf;

// One record of a script: u16 opcode, u32 argument.
Bytes Instr(uint16_t op, uint32_t arg)
{
    // Low byte first: Instr(2, 0x0003FFFE) gives 02 00 FE FF 03 00.
    return {static_cast<uint8_t>(op),        static_cast<uint8_t>(op >> 8),
            static_cast<uint8_t>(arg),       static_cast<uint8_t>(arg >> 8),
            static_cast<uint8_t>(arg >> 16), static_cast<uint8_t>(arg >> 24)};
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace

TEST(ResbuildNumberItems, Layouts)
{
    // Negative numbers are stored in two's complement, low byte first: -2 becomes FE FF, and 300,
    // which is 0x012C, becomes 2C 01.
    EXPECT_EQ(EncodePoint({-2, 300}, "f", 1).data, (Bytes{0xFE, 0xFF, 0x2C, 0x01}));
    EXPECT_EQ(EncodeSpot({1, 2, 3, 4}, "f", 1).data, (Bytes{1, 0, 2, 0, 3, 0, 4, 0}));
    EncodedItem list = EncodeSpotList({4001, 4000}, "f", 1);
    // The count comes first and the ids keep their given order: 4001 is 0x0FA1, 4000 is 0x0FA0.
    EXPECT_EQ(list.data, (Bytes{2, 0, 0xA1, 0x0F, 0xA0, 0x0F}));
    ASSERT_EQ(list.refs.size(), 2u);
    EXPECT_EQ(list.refs[0].type, "SPT");
    EXPECT_FALSE(list.refs[0].relative);
    EncodedItem hot = EncodeHotSpots({30, -1, 2, 4031, 0, 5}, "f", 1);
    // Unlike the spot list, hot spots have no count in front: two groups of three numbers give
    // exactly 12 bytes.
    EXPECT_EQ(hot.data, (Bytes{30, 0, 0xFF, 0xFF, 2, 0, 0xBF, 0x0F, 0, 0, 5, 0}));
    EXPECT_TRUE(hot.refs[0].relative);
    EXPECT_EQ(EncodeCursor({921, 3, 4}, "f", 1).data, (Bytes{0x99, 0x03, 3, 0, 4, 0}));
    // -1 and 65535 are both accepted and give the same bytes, so a reader cannot tell them apart.
    EXPECT_EQ(EncodeNumbers({7, -1, 65535}, "f", 1).data,
              (Bytes{3, 0, 7, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(EncodeNumbers({}, "f", 1).data, (Bytes{0, 0}));
    // The count is still 16 bits wide, while the values take one byte each.
    EXPECT_EQ(EncodeBytes({1, 255}, "f", 1).data, (Bytes{2, 0, 1, 255}));
    // A preload list: the count, six skipped bytes, then 14-byte records with
    // the sprite at 0 and the sound at 10; a 0 names nothing.
    EncodedItem preload = EncodeAnimResources({30, 0, 0, 4885}, "f", 1);
    // Two pairs give 8 + 2 x 14 = 36 bytes. The sound of the second record lies at 8 + 14 + 10 =
    // 32, where 4885 is stored as 15 13.
    EXPECT_EQ(preload.data, (Bytes{2, 0, 0, 0, 0, 0, 0, 0, 30, 0, 0, 0, 0, 0, 0,    0,    0, 0,
                                   0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0x15, 0x13, 0, 0}));
    // Four numbers give only two references, as the zeros are left out.
    ASSERT_EQ(preload.refs.size(), 2u);
    EXPECT_EQ(preload.refs[0].type, "SPR");
    EXPECT_EQ(preload.refs[1].type, "SND");
    EXPECT_EQ(preload.refs[1].id, 4885);
}

TEST(ResbuildNumberItems, FaultsNameTheLine)
{
    // The line number handed to the encoder must come back in the message. A preload list is
    // refused both when it is empty and when its last pair is incomplete.
    struct Case
    {
        std::function<void()> f;
        const char* message;
    } cases[] = {
        {[] { EncodePoint({1}, "m", 3); }, "m:3: a point (x y) needs 2 numbers, got 1"},
        {[] {
             EncodePoint({1, 40000}, "m", 3);
         },
         "m:3: coordinate 40000 is outside"},
        {[] {
             EncodeSpot({10, 10, 5, 20}, "m", 4);
         },
         "m:4: a spot's right and bottom"},
        {[] { EncodeSpotList({}, "m", 5); }, "m:5: a spot list needs"},
        {[] { EncodeSpotList({12}, "m", 5); }, "m:5: spot id (absolute) 12 is outside"},
        {[] {
             EncodeHotSpots({1, 2}, "m", 6);
         },
         "m:6: hot spots come in threes"},
        {[] {
             EncodeCursor({921, 32, 0}, "m", 7);
         },
         "m:7: hot spot x 32 is outside 0..31"},
        {[] { EncodeBytes({256}, "m", 8); }, "m:8: byte 256 is outside"},
        {[] { EncodeAnimResources({}, "m", 9); }, "m:9: a preload list comes in pairs"},
        {[] { EncodeAnimResources({30}, "m", 9); }, "m:9: a preload list comes in pairs"},
    };
    for (const Case& c : cases) {
        std::string got = ErrorOf(c.f);
        // Finding the text at position 0 makes this a test of the beginning, so the file and line
        // must come first.
        EXPECT_EQ(got.rfind(c.message, 0), 0u) << c.message << " / got: " << got;
    }
}

TEST(ResbuildStringList, NumberedLinesBecomeWindows1252)
{
    // The source is UTF-8, so C3 A9 becomes the single byte E9. The escape \x85 puts in that byte
    // directly, \t is a tab and a doubled backslash is one.
    Bytes item = EncodeStrings("# names of the parts\n"
                               "1: Mirror\n"
                               "2:\n"
                               "3: Caf\xC3\xA9 \\x85 a\\tb\\\\\n",
                               "s.txt")
                     .data;
    // The item starts with the number of strings as a 16-bit word; each string then ends with a
    // zero byte.
    Bytes expected = {3, 0};
    for (char c : std::string("Mirror"))
        expected.push_back(static_cast<uint8_t>(c));
    expected.push_back(0);
    expected.push_back(0); // string 2 is empty
    for (char c : std::string("Caf\xE9 \x85 a\tb\\"))
        expected.push_back(static_cast<uint8_t>(c));
    expected.push_back(0);
    EXPECT_EQ(item, expected);
}

TEST(ResbuildStringList, FaultsNameTheLine)
{
    struct Case
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"1: a\n3: c\n", "s.txt:2: string 3 out of order; expected 2"},
        {"1: a\nno colon\n", "s.txt:2: expected '<number>: <text>'"},
        {"1: \\q\n", "s.txt:1: unknown escape \\q"},
        {"1: \\x0\n", "s.txt:1: \\x needs two hex digits"},
        {"1: \\x00\n", "s.txt:1: a string cannot hold a zero byte"},
        {"1: \xE2\x82\xAC ok\n2: \xE4\xB8\xAD\n", "s.txt:2: a character has no Windows-1252 form"},
    };
    for (const Case& c : cases) {
        std::string got = ErrorOf([&] { EncodeStrings(c.text, "s.txt"); });
        EXPECT_EQ(got.rfind(c.message, 0), 0u) << c.text << " / got: " << got;
    }
}

TEST(ResbuildScript, InstructionsAndTheEndMark)
{
    EncodedItem s = EncodeScript("sprite 30\n"
                                 "move -2 3\n"
                                 "wait 10\n"
                                 "play -885\n"
                                 "moveto 100 200\n"
                                 "nop\n",
                                 "a.txt");
    // Two coordinates share one argument, x in the low half and y in the high half: -2 and 3 make
    // 0x0003FFFE. The last record, 0xFFFF, is added by the encoder and has no line in the source.
    Bytes expected = Join({Instr(1, 30), Instr(2, 0x0003FFFE), Instr(3, 10),
                           Instr(4, static_cast<uint32_t>(-885)), Instr(8, (200u << 16) | 100),
                           Instr(0, 0), Instr(0xFFFF, 0)});
    EXPECT_EQ(s.data, expected);
    ASSERT_EQ(s.refs.size(), 2u);
    EXPECT_EQ(s.refs[0].type, "SPR");
    EXPECT_EQ(s.refs[1].type, "SND");
    EXPECT_EQ(s.refs[1].id, 885) << "a reversed sound names the sound itself";
}

TEST(ResbuildScript, JumpsCountFromTheInstructionAfterThem)
{
    // Jumping back to index 0 from index 2 is a jump of -3.
    EncodedItem s = EncodeScript("top: sprite 30\n"
                                 "wait 5\n"
                                 "loop 3 top\n"
                                 "again: mark\n"
                                 "waitmark 30 again\n"
                                 "ifsound end\n"
                                 "loop forever top\n"
                                 "end: nop\n",
                                 "a.txt");
    // Records are 6 bytes long and the argument follows the 2 bytes of the opcode, so that of
    // instruction 2 starts at byte 14.
    auto arg = [&](int i) {
        const uint8_t* p = s.data.data() + 6 * i + 2;
        return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24);
    };
    // The jump takes the top 8 bits, where -3 is 0xFD. The loop count 3 is stored twice, in bits
    // 12 to 23 and in bits 0 to 11.
    EXPECT_EQ(arg(2), (0xFDu << 24) | (3u << 12) | 3u);
    // Here the jump has 16 bits: from index 4 back to 3 is 3 - 5 = -2, or 0xFFFE. The low half
    // holds the 30.
    EXPECT_EQ(arg(4), (0xFFFEu << 16) | 30u);
    // The jump fills the whole argument: from index 5 to 7 is 7 - 6 = 1.
    EXPECT_EQ(arg(5), 1u);
    EXPECT_EQ(arg(6) >> 12 & 0xFFF, 4095u) << "an endless loop keeps its remaining count";
    // The loop at index 6 returns to 0, which is 0 - 7 = -7. The cast to a signed byte restores
    // the sign.
    EXPECT_EQ(static_cast<int8_t>(arg(6) >> 24), -7);
}

TEST(ResbuildScript, FaultsNameTheLine)
{
    // A jump may also be given as a number: -5 from index 1 leads to 2 - 5 = -3, before the start
    // of the script. A loop to a later label is refused although the label exists.
    struct Case
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"wait 3\ncall 1234\n", "a.txt:2: 'call' runs code and cannot come from a script item"},
        {"dance\n", "a.txt:1: unknown instruction 'dance'"},
        {"move 1\n", "a.txt:1: 'move' takes 2 arguments"},
        {"x: nop\nx: nop\n", "a.txt:2: label 'x' defined twice"},
        {"loop 2 nowhere\n", "a.txt:1: no label 'nowhere'"},
        {"nop\nloop 2 -5\n", "a.txt:2: the jump leaves the script"},
        {"a: nop\nloop 2 b\nb: nop\n", "a.txt:2: a loop must jump back"},
        {"play 0\n", "a.txt:1: sound id 0 names no sound"},
    };
    for (const Case& c : cases) {
        std::string got = ErrorOf([&] { EncodeScript(c.text, "a.txt"); });
        EXPECT_EQ(got.rfind(c.message, 0), 0u) << c.text << " / got: " << got;
    }
}

TEST(ResbuildMovieName, FileNameWithItsZeroByte)
{
    EXPECT_EQ(EncodeMovieName("intro.avi", "m", 1).data,
              (Bytes{'i', 'n', 't', 'r', 'o', '.', 'a', 'v', 'i', 0}));
    // The item holds a bare file name; one that leads to another directory is refused.
    EXPECT_THROW(EncodeMovieName("../intro.avi", "m", 1), BuildError);
}
