/*
 * Checks conversion between UTF-8 and wide text that holds one code point in each wchar_t. Valid
 * text must come through unchanged both ways, while anything invalid is replaced and the text
 * around it kept.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/text/Utf8.h"

namespace tz4870 {

namespace {

TEST(Utf8, WideTextEncodesByTheLengthOfEachCodePoint) {
    // The expected lengths run from one byte to four, for example C2 B5 for U+00B5. The NUL case
    // gives its length of 3 explicitly, because a plain literal would end at the zero.
    const struct {
        const char* name;
        std::wstring wide;
        std::string utf8;
    } cases[] = {
        {"ASCII", L"TZ48010C-2", "TZ48010C-2"},
        {"two bytes", L"\u00B5V", "\xC2\xB5V"},
        {"three bytes", L"\u4E2D", "\xE4\xB8\xAD"},
        {"four bytes", L"\U0001F600", "\xF0\x9F\x98\x80"},
        {"the last code point", L"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {"NUL kept", std::wstring(L"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8FromWide(c.wide), c.utf8);
        EXPECT_EQ(WideFromUtf8(c.utf8), c.wide);
    }
}

TEST(Utf8, WhatIsNoScalarValueBecomesTheReplacementAskedFor) {
    const struct {
        const char* name;
        wchar_t bad;
    } cases[] = {
        {"first surrogate", static_cast<wchar_t>(0xD800)},
        {"last surrogate", static_cast<wchar_t>(0xDFFF)},
        {"beyond U+10FFFF", static_cast<wchar_t>(0x110000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring text = std::wstring(L"a") + c.bad + L"b";
        // EF BF BD is U+FFFD in UTF-8. The literal is split because the b would otherwise be read
        // as one more hex digit.
        EXPECT_EQ(Utf8FromWide(text),
                  "a\xEF\xBF\xBD"
                  "b");
        EXPECT_EQ(Utf8FromWide(text, U'?'), "a?b");
    }
}

TEST(Utf8, EveryByteOfABrokenSequenceBecomesOneReplacement) {
    // Replacement goes by byte, not by sequence: E4 B8 before a z gives two replacements and keeps
    // the z, and F4 90 80 80 gives four.
    const struct {
        const char* name;
        std::string bytes;
        std::wstring wide;
    } cases[] = {
        {"stray continuation byte", "a\x80z", L"a\uFFFDz"},
        {"lead byte never used", "\xFF", L"\uFFFD"},
        {"cut short at the end", "b\xC3", L"b\uFFFD"},
        {"cut short by ASCII", "\xE4\xB8z", L"\uFFFD\uFFFDz"},
        {"overlong form", "\xE0\x80\x80", L"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WideFromUtf8(c.bytes), c.wide);
    }
}

}  // namespace

}  // namespace tz4870
