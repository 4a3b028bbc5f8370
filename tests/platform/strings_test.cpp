/*
 * Checks the table of numbered program texts and the decoding behind it. Lookups by number run
 * against the compiled table, while ParseStringTable is fed small sources that show its line
 * format, its escapes and its refusals. Texts come in as UTF-8 and are held as Windows-1252, so an
 * accented letter is expected as a single byte. Unescape is tried alone for its fault codes, and
 * the two conversion functions are run against each other.
 */
#include "platform/strings.h"

#include <gtest/gtest.h>

TEST(ProgramStrings, CompiledTableHoldsTheEngineMessages)
{
    EXPECT_EQ(platform::ProgramString(40011), "UNHANDELED EXCEPTION IN TESSEL!");
    EXPECT_EQ(platform::ProgramString(40000),
              "Unable to read from application CD. Please insert CD and press OK\n"
              " or press CANCEL to exit program.\n");
    EXPECT_TRUE(platform::HasProgramString(40001));
    // ProgramString answers a missing number with an empty string, so HasProgramString is what
    // tells it from an entry whose text is empty.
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
                                           "5 a\x01"
                                           "b\n"
                                           "1 replaced\n",
                                           t));
    // Number 1 occurs twice in the source: the later line wins and is not an error.
    EXPECT_EQ(t[1], "replaced");
    EXPECT_EQ(t[2], " two spaces\tand tab");
    EXPECT_EQ(t[3], "caf\xE9 \x97 \x80\\");
    // A number alone on its line is an entry with an empty text. The count is asked first because
    // t[4] would itself insert one.
    EXPECT_EQ(t.count(4), 1u);
    EXPECT_EQ(t[4], "");
    // The literal is split because a hex escape takes in every hex digit after it: \x01b would be
    // one character.
    EXPECT_EQ(t[5], "a\x01"
                    "b")
        << "a control byte of the text stays";
}

TEST(ProgramStrings, UnescapeDecodesTheLineAndNamesItsFault)
{
    using platform::EscapeFault;
    struct Case
    {
        const char* line;
        std::string text;
        EscapeFault fault;
        char escape;
        bool zeroByte;
        bool unmappable;
    } cases[] = {
        {"a\\nb\\rc\\td\\\\e\\\"f", "a\nb\rc\td\\e\"f", EscapeFault::None, 0, false, false},
        {"caf\xC3\xA9 \\x80\\xe9", "caf\xE9 \x80\xE9", EscapeFault::None, 0, false, false},
        // A byte written as an escape is not read as UTF-8 with its neighbours.
        {"\\xC3\xA9", "\xC3?", EscapeFault::None, 0, false, true},
        {"a\x01"
         "b",
         "a\x01"
         "b",
         EscapeFault::None, 0, false, false},
        {"nul \\x00", std::string("nul \0", 5), EscapeFault::None, 0, true, false},
        {"\xE4\xB8\xAD", "?", EscapeFault::None, 0, false, true},
        {"a?b", "a?b", EscapeFault::None, 0, false, false},
        {"ends \\", "ends ", EscapeFault::EndOfLine, 0, false, false},
        {"half \\x4", "half ", EscapeFault::BadHex, 0, false, false},
        {"not hex \\xg0", "not hex ", EscapeFault::BadHex, 0, false, false},
        {"bad \\q", "bad ", EscapeFault::Unknown, 'q', false, false},
    };
    for (const Case& c : cases) {
        const platform::UnescapedLine got = platform::Unescape(c.line);
        EXPECT_EQ(got.fault, c.fault) << c.line;
        EXPECT_EQ(got.escape, c.escape) << c.line;
        EXPECT_EQ(got.zeroByte, c.zeroByte) << c.line;
        EXPECT_EQ(got.unmappable, c.unmappable) << c.line;
        if (c.fault == EscapeFault::None)
            EXPECT_EQ(got.text, c.text) << c.line;
    }
}

TEST(ProgramStrings, ParserRejectsBadLinesAndKeepsOldTable)
{
    const char* bad[] = {"1 ends in \\", "2 bad \\q", "3 half \\x4", "70000 too big",
                         "5x no space"};
    for (const char* src : bad) {
        // The table starts with an entry that none of the sources mention, so a partial write or a
        // clearing would show.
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
    // Control bytes below 0x20 are left out, and so are the five bytes that Windows-1252 leaves
    // undefined, which gives 224 - 5 = 219 bytes to convert there and back.
    for (int b = 0x20; b < 0x100; ++b)
        if (b < 0x80 || b >= 0xA0 ||
            (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D))
            all += static_cast<char>(b);
    EXPECT_EQ(platform::Utf8ToCp1252(platform::Cp1252ToUtf8(all)), all);
    EXPECT_EQ(platform::Utf8ToCp1252("\xE4\xB8\xAD"), "?") << "no Windows-1252 form";
    EXPECT_EQ(platform::Utf8ToCp1252("a\xC3"), "a?") << "a cut sequence";
}
