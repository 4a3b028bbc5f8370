/*
 * Tests IsAllowedChar, which answers 1 for a character code that may pass and 0 for one that is
 * dropped. Two tests try listed codes on either side, and the last counts the codes that pass
 * below 256, so an extra character is noticed even if neither list names it.
 */
#include "framework/CharFilter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CharFilter, LettersDigitsAndTheExtraCharactersPass)
{
    // 0x08 is Backspace, the one control character that passes.
    for (uint32_t code : {uint32_t('a'), uint32_t('z'), uint32_t('A'), uint32_t('Z'), uint32_t('0'),
                          uint32_t('9'), 0x08u})
        EXPECT_EQ(IsAllowedChar(code), 1) << code;
    // The cast is harmless because the listed characters are all ASCII; a negative char would turn
    // into a huge code.
    for (char c : std::string("_-+., !)(#&=<>?'"))
        EXPECT_EQ(IsAllowedChar(uint32_t(c)), 1) << c;
}

TEST(CharFilter, EverythingElseIsDropped)
{
    // Control characters (Tab, Enter, Escape, Ctrl+C, Ctrl+V, Ctrl+X), 0, DEL,
    // punctuation outside the table, ANSI letters above 127 and codes past a byte
    // (one of them 'A' + 256, so nothing is cut to its low byte).
    for (uint32_t code : {0u,
                          3u,
                          9u,
                          10u,
                          13u,
                          22u,
                          24u,
                          27u,
                          31u,
                          127u,
                          uint32_t(':'),
                          uint32_t(';'),
                          uint32_t('/'),
                          uint32_t('\\'),
                          uint32_t('*'),
                          uint32_t('"'),
                          uint32_t('@'),
                          uint32_t('$'),
                          uint32_t('%'),
                          uint32_t('~'),
                          uint32_t('['),
                          uint32_t('`'),
                          128u,
                          0xC0u,
                          0xC9u,
                          0xE9u,
                          0xFFu,
                          0x100u,
                          0x141u,
                          0xFFFFFFFFu})
        EXPECT_EQ(IsAllowedChar(code), 0) << code;
}

TEST(CharFilter, AllowedSetHasExactlyTheListedMembers)
{
    int allowed = 0;
    for (uint32_t code = 0; code < 256; ++code)
        allowed += IsAllowedChar(code);
    // Digits, capitals and small letters, then 17 others: the 16 characters in the string above
    // and Backspace, 79 in all. Adding a character to the filter means raising this sum.
    EXPECT_EQ(allowed, 10 + 26 + 26 + 17);
}

} // namespace
