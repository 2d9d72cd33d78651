/*
 * Checks the text form of doubles: a decimal point whatever the locale, 0 for non-finite values,
 * whole numbers without an exponent, and enough digits for reals to read back unchanged.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>

#include "analysis/NumberFormat.h"

namespace tz4870 {

namespace {

TEST(FormatNumber, WritesThePointAndNoNonFiniteValueWhateverTheLocale) {
    // A locale with a decimal comma, where the machine has one.
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    EXPECT_EQ(FormatNumber(2048.25), "2048.25");
    // The second argument counts significant digits, so the leading zeros do not use it up:
    // 123456789 is rounded to 1235.
    EXPECT_EQ(FormatNumber(-0.000123456789, 4), "-0.0001235");
    EXPECT_EQ(FormatNumber(5e-9, 3), "5e-09");
    EXPECT_EQ(FormatNumber(3.0), "3");
    EXPECT_EQ(FormatNumber(std::numeric_limits<double>::quiet_NaN()), "0");
    EXPECT_EQ(FormatNumber(-std::numeric_limits<double>::infinity()), "0");
    // The locale belongs to the whole process, so a comma left in place would reach later tests,
    // such as the std::stod below.
    if (comma) std::setlocale(LC_NUMERIC, "C");
}

TEST(FormatNumber, KeepsEveryDigitOfAWholeNumberAndReadsBackEveryReal) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1048575.0, "1048575"},  // a 20-bit part's full span
        {1000000.0, "1000000"},  // not 1e+06
        {-262144.0, "-262144"},
        {9007199254740992.0, "9007199254740992"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.632993161855452, "1.632993161855452"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatNumber(c.value), c.text);
        EXPECT_EQ(std::stod(FormatNumber(c.value)), c.value) << c.text;
    }
}

}  // namespace

}  // namespace tz4870
