#include "platform/strings.h"

#include <gtest/gtest.h>

TEST(ProgramStrings, CompiledTableHoldsTheEngineMessages)
{
    EXPECT_EQ(platform::ProgramString(40011), "UNHANDELED EXCEPTION IN TESSEL!");
    EXPECT_EQ(platform::ProgramString(40000),
              "Unable to read from application CD. Please insert CD and press OK\n"
              " or press CANCEL to exit program.\n");
    EXPECT_TRUE(platform::HasProgramString(40001));
    EXPECT_FALSE(platform::HasProgramString(40018));
    EXPECT_EQ(platform::ProgramString(40018), "");
}

TEST(ProgramStrings, ParserHandlesEscapesEncodingAndComments)
{
    std::map<unsigned, std::string> t;
    ASSERT_TRUE(platform::ParseStringTable("# comment\n"
                                           "\n"
                                           "1 plain\r\n"
                                           "2  two spaces\\tand tab\n"
                                           "3 caf\xC3\xA9 \xE2\x80\x94 \\x80\\\\\n"
                                           "4\n"
                                           "1 replaced\n",
                                           t));
    EXPECT_EQ(t[1], "replaced");
    EXPECT_EQ(t[2], " two spaces\tand tab");
    EXPECT_EQ(t[3], "caf\xE9 \x97 \x80\\");
    EXPECT_EQ(t.count(4), 1u);
    EXPECT_EQ(t[4], "");
}

TEST(ProgramStrings, ParserRejectsBadLinesAndKeepsOldTable)
{
    const char* bad[] = {"1 ends in \\", "2 bad \\q", "3 half \\x4", "70000 too big",
                         "5x no space"};
    for (const char* src : bad) {
        std::map<unsigned, std::string> t = {{9, "kept"}};
        std::string error;
        EXPECT_FALSE(platform::ParseStringTable(src, t, &error)) << src;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(t.size(), 1u) << "a failed parse leaves the table alone";
    }
}

TEST(ProgramStrings, Cp1252RoundTripsThroughUtf8)
{
    std::string all;
    for (int b = 0x20; b < 0x100; ++b)
        if (b < 0x80 || b >= 0xA0 ||
            (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D))
            all += static_cast<char>(b);
    EXPECT_EQ(platform::Utf8ToCp1252(platform::Cp1252ToUtf8(all)), all);
    EXPECT_EQ(platform::Utf8ToCp1252("\xE4\xB8\xAD"), "?") << "no Windows-1252 form";
    EXPECT_EQ(platform::Utf8ToCp1252("a\xC3"), "a?") << "a cut sequence";
}
