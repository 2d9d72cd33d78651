#pragma once

#include <optional>
#include <string_view>

namespace tz4870 {

// Numbers that must fill the whole text, with no white space, sign '+' or
// trailing characters around them: a user's option value or a file field is
// either exactly a number or not one at all.

// A decimal integer, '-' allowed; nothing beyond the range of long long.
std::optional<long long> ParseWholeNumber(std::string_view text);

// A decimal or exponent form; nothing for infinities and NaN.
std::optional<double> ParseFiniteNumber(std::string_view text);

}  // namespace tz4870
