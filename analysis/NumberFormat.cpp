#include "analysis/NumberFormat.h"

#include <charconv>
#include <cmath>

namespace tz4870 {

std::string FormatNumber(double value, int significantDigits) {
    if (!std::isfinite(value)) return "0";
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, significantDigits);
    return std::string(text, result.ptr);
}

}  // namespace tz4870
