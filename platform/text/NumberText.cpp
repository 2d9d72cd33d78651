/*
 * Parses text with std::from_chars, which ignores the locale, and accepts the value only if
 * parsing ended exactly at the end of the text.
 */
#include "platform/text/NumberText.h"

#include <charconv>
#include <cmath>

namespace tz4870 {

std::optional<long long> ParseWholeNumber(std::string_view text) {
    long long value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text such as "12x" yields 12 without an error, so the end pointer is checked too.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> ParseFiniteNumber(std::string_view text) {
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace tz4870
