/*
 * Checks that ParseWholeNumber and ParseFiniteNumber accept a text only if the number fills it
 * from the first character to the last, and otherwise return an empty optional.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/text/NumberText.h"

namespace tz4870 {

namespace {

TEST(NumberText, WholeNumbersFillTheText) {
    // 9223372036854775807 is the largest long long; one more must be refused, not clamped or
    // wrapped.
    const struct {
        std::string text;
        std::optional<long long> value;
    } cases[] = {
        {"4096", 4096},
        {"-16384", -16384},
        {"0", 0},
        {"9223372036854775807", 9223372036854775807LL},
        {"9223372036854775808", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"12x", std::nullopt},
        {"1.0", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseWholeNumber(c.text), c.value);
    }
}

TEST(NumberText, FiniteNumbersFillTheText) {
    // Values are compared exactly, so parsing must round as the compiler does for the literal.
    // 1e999 exceeds the range of double and is refused instead of becoming infinity.
    const struct {
        std::string text;
        std::optional<double> value;
    } cases[] = {
        {"4.096", 4.096},
        {"2", 2.0},
        {"-0.5", -0.5},
        {"9.53674e-06", 9.53674e-06},
        {".5", 0.5},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e999", std::nullopt},
        {"+1", std::nullopt},
        {"0x10", std::nullopt},
        {"4.096V", std::nullopt},
        {" 4", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseFiniteNumber(c.text), c.value);
    }
}

}  // namespace

}  // namespace tz4870
