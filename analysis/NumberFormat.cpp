#include "analysis/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace tz4870 {

namespace {

// Every integer up to 2^53 is a double of its own.
constexpr double kLargestExactInteger = 9007199254740992.0;

}  // namespace

std::string FormatNumber(double value) {
    if (!std::isfinite(value)) return "0";
    char text[64];
    // The shortest form would write 1000000 as 1e+06; a count or a code
    // keeps its digits.
    const auto result = value == std::trunc(value) && std::abs(value) <= kLargestExactInteger
                            ? std::to_chars(text, text + sizeof text, static_cast<std::int64_t>(value))
                            : std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string FormatNumber(double value, int significantDigits) {
    if (!std::isfinite(value)) return "0";
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, significantDigits);
    return std::string(text, result.ptr);
}

}  // namespace tz4870
