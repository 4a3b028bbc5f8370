/*
 * Checks a counted byte string, CString2, and CEmbedableString, which reads the same kind of bytes
 * but takes a picture or gap block as one character. Most results go through Holds, which compares
 * the bytes by length and also checks the closing NUL and the capacity, so an edit that damages
 * the string's bookkeeping fails even when the text looks right. Tables of positions and lengths
 * cover edits at and beyond the ends; other tests cover overlapping sources, lengths over the
 * limit and failed allocations. The string list reader is a global hook, and the test that sets it
 * clears it again.
 */
#include "framework/CEmbedableString.h"
#include "framework/CString2.h"

#include "AllocFailure.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace {

// Built from pointer and length, since picture blocks contain zero bytes and a plain C string
// conversion would stop at the first.
std::string Bytes(const CString2& s)
{
    return std::string(s.GetBuffer(), std::size_t(s.GetLength()));
}

// The string's bytes, and the NUL that must follow them.
::testing::AssertionResult Holds(const CString2& s, const std::string& expected)
{
    if (Bytes(s) != expected)
        return ::testing::AssertionFailure() << "holds \"" << Bytes(s) << "\"";
    // The NUL sits at index length and is not part of the capacity: "abcdef" has length and
    // capacity 6 and its NUL at index 6.
    if (s.GetBuffer()[s.GetLength()] != 0)
        return ::testing::AssertionFailure() << "no NUL after the text";
    if (s.GetCapacity() < s.GetLength())
        return ::testing::AssertionFailure() << "capacity below the length";
    return ::testing::AssertionSuccess();
}

// A, a picture block for picture 300 at offset 0, B: the block holds zero bytes.
const std::string kPictureText("A\xFF\x05\x00\x00\x2C\x01"
                               "B",
                               8);

TEST(CString2, SetNegativeLengthEmptiesAndKeepsTheBuffer)
{
    CString2 s("abcdef");
    const char* buffer = s.GetBuffer();
    // A negative length counts as 0. The buffer must stay, so the later three-byte Set fits the
    // old capacity of 6 and returns the same pointer.
    s.Set("xyz", -5);
    EXPECT_TRUE(Holds(s, ""));
    EXPECT_EQ(s.GetBuffer(), buffer);
    EXPECT_EQ(s.GetCapacity(), 6);
    s.Set("xyz", 3);
    EXPECT_EQ(s.GetBuffer(), buffer);
    EXPECT_TRUE(Holds(s, "xyz"));
}

TEST(CString2, InsertCases)
{
    struct Case
    {
        const char* bytes;
        int32_t length;
        int32_t position;
        const char* expected;
    };
    // A position past the end, such as 10 in a six-byte text, appends. A negative position, or a
    // length of zero or less, changes nothing.
    for (const Case& c :
         {Case{"XY", 2, 3, "abcXYdef"}, Case{"XY", 2, 0, "XYabcdef"}, Case{"XY", 2, 6, "abcdefXY"},
          Case{"XY", 2, 10, "abcdefXY"}, Case{"XY", 2, -1, "abcdef"}, Case{"XY", 0, 2, "abcdef"},
          Case{"XY", -3, 2, "abcdef"}}) {
        CString2 s("abcdef");
        s.Insert(c.bytes, c.length, c.position);
        EXPECT_TRUE(Holds(s, c.expected)) << c.position << "/" << c.length;
    }
}

TEST(CString2, DeleteCases)
{
    struct Case
    {
        int32_t position;
        int32_t count;
        const char* expected;
    };
    // The count is cut at the end of the text: 10 bytes from position 4 remove only "ef". Position
    // 6 is the end itself and removes nothing, and negative values are ignored.
    for (const Case& c :
         {Case{4, 10, "abcd"}, Case{6, 1, "abcdef"}, Case{2, 2, "abef"}, Case{0, 6, ""},
          Case{0, 0, "abcdef"}, Case{-1, 2, "abcdef"}, Case{3, -2, "abcdef"}}) {
        CString2 s("abcdef");
        s.Delete(c.position, c.count);
        EXPECT_TRUE(Holds(s, c.expected)) << c.position << "/" << c.count;
    }
}

TEST(CString2, CopiesAreExactSize)
{
    CString2 a("hello");
    a.Set("hi", 2); // capacity stays 5
    CString2 b(a);
    EXPECT_TRUE(Holds(b, "hi"));
    // The copy is sized by the text, 2, and not by the source's capacity of 5.
    EXPECT_EQ(b.GetCapacity(), 2);
    const CString2& same = b;
    // Assignment to itself, through a reference; freeing the old buffer before copying would lose
    // the text.
    b = same;
    EXPECT_TRUE(Holds(b, "hi"));
    b = "longer text";
    EXPECT_TRUE(Holds(b, "longer text"));
    b += "!";
    EXPECT_TRUE(Holds(b, "longer text!"));
    // The cast picks the const char* constructor; a null pointer gives an empty string.
    CString2 none(static_cast<const char*>(nullptr));
    EXPECT_TRUE(Holds(none, ""));
}

TEST(CString2, AppendingTheStringToItself)
{
    CString2 s("abc");
    // The source lies in the string's own buffer, which is too small for the result, so the bytes
    // must be copied before the old buffer goes.
    s += s.GetBuffer();
    EXPECT_TRUE(Holds(s, "abcabc"));
    // Four bytes from offset 1 of "abcabc" are "bcab", giving "abcabcbcab".
    s.Append(s.GetBuffer() + 1, 4);
    EXPECT_TRUE(Holds(s, "abcabcbcab"));
    s.Set("abcdefgh", 8);
    s.Set("ab", 2); // room to spare: the append copies within one buffer
    s.Append(s.GetBuffer(), 2);
    EXPECT_TRUE(Holds(s, "abab"));
    // The source "ba" lies in the part that the insertion shifts: a + ba + bab must come out as
    // "ababab", so the bytes have to be read as they were before the shift.
    s.Insert(s.GetBuffer() + 1, 2, 1);
    EXPECT_TRUE(Holds(s, "ababab"));
    s.Set(s.GetBuffer() + 2, 3);
    EXPECT_TRUE(Holds(s, "aba"));
}

TEST(CString2, LengthsCannotReachTheSixteenBitLimit)
{
    const std::string longest(CString2::kMaxLength, 'x');
    const std::string tooLong(CString2::kMaxLength + 1, 'x');

    CString2 s("abc");
    EXPECT_THROW(s.Set(tooLong.data(), int32_t(tooLong.size())), std::length_error);
    EXPECT_TRUE(Holds(s, "abc"));
    // The text would fit alone, but not behind the three bytes already there; the sum of both
    // lengths is what counts.
    EXPECT_THROW(s.Append(longest.data(), int32_t(longest.size())), std::length_error);
    EXPECT_TRUE(Holds(s, "abc"));
    EXPECT_THROW(s.Insert(longest.data(), int32_t(longest.size()), 1), std::length_error);
    EXPECT_TRUE(Holds(s, "abc"));
    // Adding 3 to INT32_MAX would overflow a 32-bit sum, so the limit has to hold without it. It
    // must also be checked before any byte is read, as the source is far shorter than the length
    // claims.
    EXPECT_THROW(s.Append(longest.data(), INT32_MAX), std::length_error);
    EXPECT_THROW(s = tooLong.c_str(), std::length_error);
    EXPECT_TRUE(Holds(s, "abc"));
    EXPECT_THROW(CString2{tooLong.c_str()}, std::length_error);

    // The maximum itself is allowed; one more byte is refused and the length stays.
    s.Set(longest.data(), int32_t(longest.size()));
    EXPECT_EQ(s.GetLength(), CString2::kMaxLength);
    EXPECT_THROW(s += "y", std::length_error);
    EXPECT_EQ(s.GetLength(), CString2::kMaxLength);
}

TEST(CString2, FailedAllocationKeepsTheOldText)
{
    // Each change is tried with 0, 1, 2 ... allocations allowed until it succeeds;
    // every failed try must leave the text as it was.
    const std::vector<std::pair<std::string, std::function<void(CString2&)>>> changes = {
        {"0123456789", [](CString2& s) { s.Set("0123456789", 10); }},
        {"abcdefXYZ", [](CString2& s) { s.Append("XYZ", 3); }},
        {"abcXYZdef", [](CString2& s) { s.Insert("XYZ", 3, 3); }},
        {"abcdefabcdef", [](CString2& s) { s += s.GetBuffer(); }},
    };
    for (const auto& [expected, change] : changes) {
        for (long allowed = 0;; ++allowed) {
            CString2 s("abcdef");
            bool failed = false;
            {
                // Failure is limited to this inner block. The string is built before it and the
                // comparison comes after it, and both may need memory of their own.
                kvtest::FailingAllocations fail(allowed);
                try {
                    change(s);
                } catch (const std::bad_alloc&) {
                    failed = true;
                }
            }
            if (!failed) {
                EXPECT_TRUE(Holds(s, expected));
                break;
            }
            // Stops the test at the first damaged text; the loop has no upper bound and ends only
            // when a change succeeds.
            ASSERT_TRUE(Holds(s, "abcdef")) << expected << " with " << allowed;
        }
    }
}

TEST(CString2, OutOfRangeByteAccessIsRefused)
{
    CString2 s("abc");
    EXPECT_EQ(s.GetAt(1), 'b');
    EXPECT_EQ(s.GetAt(-1), 0);
    EXPECT_EQ(s.GetAt(3), 0);
    EXPECT_EQ(s.GetAt(400), 0);
    s.SetAt(1, 'B');
    // Index 3 is where the closing NUL lies. Writing there must be refused too, or Holds would
    // find the text without its end.
    s.SetAt(3, 'X');
    s.SetAt(-1, 'X');
    s.SetAt(1000, 'X');
    EXPECT_TRUE(Holds(s, "aBc"));
}

TEST(CString2, ClearFieldsLeavesAUsableEmptyString)
{
    CString2 s("abcdef");
    s.ClearFields();
    EXPECT_TRUE(Holds(s, ""));
    EXPECT_EQ(s.GetCapacity(), 0);
    s += "new";
    EXPECT_TRUE(Holds(s, "new"));
}

TEST(CString2, FindAndCountChar)
{
    CString2 plain(kPictureText.data(), int32_t(kPictureText.size()));
    // The bytes are A, FF, 05, 00, 00, 2C, 01, B: a plain string counts each one, so B is at 7 and
    // the first zero at 3.
    EXPECT_EQ(plain.Find('B'), 7);
    EXPECT_EQ(plain.Find(0), 3);
    EXPECT_EQ(plain.Find('Q'), -1);
    // CountChar searches the bytes it is given and not the string's own text; the last argument
    // limits the search, so "ba" holds one 'a'.
    EXPECT_EQ(plain.CountChar('a', "banana", 6), 3);
    EXPECT_EQ(plain.CountChar('a', "banana", 2), 1);
    EXPECT_EQ(plain.CountChar('a', "banana", 0), 0);
}

// The reader is a plain function with no context argument, so the tests hand it its text through
// this global.
const char* g_readerText = "";

void FakeReader(char* out, std::size_t outSize, int16_t listId, int16_t index)
{
    std::snprintf(out, outSize, "%d:%d:%s", listId, index, g_readerText);
}

TEST(CString2, StringListEntries)
{
    SetIndexedStringReader(nullptr);
    // The casts pick the constructor that takes a list and an entry; without a reader it gives an
    // empty string.
    EXPECT_TRUE(Holds(CString2(int16_t(200), int16_t(3)), ""));

    SetIndexedStringReader(FakeReader);
    g_readerText = "Hello";
    EXPECT_TRUE(Holds(CString2(int16_t(200), int16_t(3)), "200:3:Hello"));
    const std::string huge(400, 'h');
    g_readerText = huge.c_str();
    CString2 cut(int16_t(7), int16_t(1));
    // The reader's output is cut to the size it is given less one byte for the NUL, so 259
    // characters come from a 260-byte buffer.
    EXPECT_EQ(cut.GetLength(), 259);
    EXPECT_EQ(cut.GetCapacity(), 259);
    // Also keeps the reader from being called after huge, which g_readerText still points into,
    // has been destroyed.
    SetIndexedStringReader(nullptr);
}

TEST(CEmbedableString, BlocksCountAsOneCharacter)
{
    CEmbedableString s(kPictureText.data(), int32_t(kPictureText.size()));
    EXPECT_EQ(CEmbedableString::GetCharCount(s), 3);
    EXPECT_EQ(s.Find('B'), 2);
    EXPECT_EQ(s.Find('A'), 0);
    EXPECT_EQ(s.Find(0), -1);
    // 2C is the low byte of picture number 300 inside the block, so it is not a character of the
    // text, nor are the block's zeros or its marker.
    EXPECT_EQ(s.Find('\x2C'), -1);
    EXPECT_EQ(s.Find('\xFF'), -1);
    // The limit counts characters here: three of them span all eight bytes, so the B at offset 7
    // is still reached.
    EXPECT_EQ(s.CountChar('B', s.GetBuffer(), 3), 1);
    EXPECT_EQ(s.CountChar(0, s.GetBuffer(), 3), 0);

    struct Case
    {
        int32_t index;
        int32_t offset;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 7}, Case{3, 8}, Case{50, 8}}) {
        int32_t index = c.index;
        // Converted in place. The block covers offsets 1 to 6, so character 2 is at 7; index 3 is
        // the end of the text, 8, and larger indexes stop there too.
        s.CharIndexToOffset(index);
        EXPECT_EQ(index, c.offset) << c.index;
    }
}

TEST(CEmbedableString, GapBlocksAndTheNulThatEndsTheCount)
{
    // A, a gap of width 256 (bytes 00 01), B, then a NUL outside any block.
    const std::string text("A\xFE\x03\x00\x01"
                           "B\0C",
                           8);
    CEmbedableString s(text.data(), int32_t(text.size()));
    // The count ends at the NUL, but Find goes on past it: A, gap, B and NUL are characters 0 to
    // 3, so C is 4.
    EXPECT_EQ(CEmbedableString::GetCharCount(s), 3);
    EXPECT_EQ(s.Find('B'), 2);
    EXPECT_EQ(s.Find('C'), 4);
}

TEST(CEmbedableString, WalksStopAtTheEndOfACutBlock)
{
    // A picture block whose length byte promises more bytes than the text has.
    const std::string text("A\xFF\x05\x00", 4);
    CEmbedableString s(text.data(), int32_t(text.size()));
    // The cut block takes what is left of the text as one character, so the walk ends at offset 4
    // and does not read past the buffer.
    EXPECT_EQ(CEmbedableString::GetCharCount(s), 2);
    EXPECT_EQ(s.Find('B'), -1);
    int32_t index = 5;
    s.CharIndexToOffset(index);
    EXPECT_EQ(index, 4);
    s.InsertPictureBlock(9, 1, 2, false);
    // Index 9 is past the end, so the block's six bytes are appended to the four already there.
    EXPECT_EQ(s.GetLength(), 10);

    const std::string lone("AB\xFF", 3);
    CEmbedableString end(lone.data(), 3);
    // A marker with not even a length byte after it still counts as one character.
    EXPECT_EQ(CEmbedableString::GetCharCount(end), 3);
}

TEST(CEmbedableString, InsertPictureBlock)
{
    CEmbedableString s("AB");
    // A block is a marker, a length byte of 5 that counts itself, then offset and picture number,
    // low byte first: 300 is 2C 01. The final true adds a space behind the block, which makes four
    // characters.
    s.InsertPictureBlock(1, 300, 0, true);
    EXPECT_TRUE(Holds(s, std::string("A\xFF\x05\x00\x00\x2C\x01 B", 9)));
    EXPECT_EQ(CEmbedableString::GetCharCount(s), 4);

    CEmbedableString t("AB");
    // The number comes before the offset in the call but after it in the block: -3 is stored first
    // as FD FF, then -2 as FE FF.
    t.InsertPictureBlock(2, -2, -3, false);
    EXPECT_TRUE(Holds(t, std::string("AB\xFF\x05\xFD\xFF\xFE\xFF", 8)));
    t.InsertPictureBlock(0, 7, 1, false);
    EXPECT_TRUE(Holds(t, std::string("\xFF\x05\x01\x00\x07\x00"
                                     "AB\xFF\x05\xFD\xFF\xFE\xFF",
                                     14)));
    EXPECT_EQ(CEmbedableString::GetCharCount(t), 4);
}

TEST(CEmbedableString, BlockTextSurvivesEveryCopyPath)
{
    const CString2 plain(kPictureText.data(), int32_t(kPictureText.size()));
    const CEmbedableString embedded(kPictureText.data(), int32_t(kPictureText.size()));

    const std::vector<std::pair<const char*, std::function<CEmbedableString()>>> paths = {
        {"bytes constructor", [&] { return embedded; }},
        {"from CString2", [&] { return CEmbedableString(plain); }},
        {"copy constructor", [&] { return CEmbedableString(embedded); }},
        {"assign embedded",
         [&] {
             CEmbedableString s("old text");
             s = embedded;
             return s;
         }},
        {"assign CString2",
         [&] {
             CEmbedableString s("x");
             s = plain;
             return s;
         }},
        {"CString2 copy, then assign",
         [&] {
             CString2 copy(embedded);
             CString2 other("y");
             other = copy;
             return CEmbedableString(other);
         }},
        {"Set",
         [&] {
             CEmbedableString s;
             s.Set(embedded.GetBuffer(), embedded.GetLength());
             return s;
         }},
        {"Append in pieces",
         [&] {
             // The text is cut between the A and the marker, so Append receives a source with zero
             // bytes in it and must go by the length.
             CEmbedableString s("A");
             s.Append(kPictureText.data() + 1, int32_t(kPictureText.size()) - 1);
             return s;
         }},
        {"Insert",
         [&] {
             CEmbedableString s("AB");
             s.Insert(kPictureText.data() + 1, 6, 1);
             return s;
         }},
    };
    // Both checks are needed for each path: a copy stopping at the first zero byte would lose the
    // B, and the count shows that the block is still read as one character.
    for (const auto& [name, make] : paths) {
        const CEmbedableString s = make();
        EXPECT_TRUE(Holds(s, kPictureText)) << name;
        EXPECT_EQ(CEmbedableString::GetCharCount(s), 3) << name;
    }
}

} // namespace
