#include <gtest/gtest.h>

#include <clocale>
#include <limits>

#include "analysis/NumberFormat.h"

namespace tz4870 {

namespace {

TEST(FormatNumber, WritesThePointAndNoNonFiniteValueWhateverTheLocale) {
    // A locale with a decimal comma, where the machine has one.
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    EXPECT_EQ(FormatNumber(2048.25), "2048.25");
    EXPECT_EQ(FormatNumber(-0.000123456789, 4), "-0.0001235");
    EXPECT_EQ(FormatNumber(5e-9, 3), "5e-09");
    EXPECT_EQ(FormatNumber(3.0), "3");
    EXPECT_EQ(FormatNumber(std::numeric_limits<double>::quiet_NaN()), "0");
    EXPECT_EQ(FormatNumber(-std::numeric_limits<double>::infinity()), "0");
    if (comma) std::setlocale(LC_NUMERIC, "C");
}

}  // namespace

}  // namespace tz4870
