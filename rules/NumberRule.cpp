/*
 * Checks a number against a rule's range and wholeness, and parses text into a number only when
 * the rule allows it.
 */
#include "rules/NumberRule.h"

#include <cmath>

#include "platform/text/NumberText.h"

namespace tz4870 {

bool NumberRule::Allows(double value) const {
    if (!std::isfinite(value) || value > highest) return false;
    // With lowest 0, the value 0 fails when the bound is excluded and passes otherwise.
    if (lowestExcluded ? !(value > lowest) : value < lowest) return false;
    return !whole || std::floor(value) == value;
}

std::optional<double> NumberRule::Parse(std::string_view text) const {
    std::optional<double> value;
    if (whole) {
        if (const auto number = ParseWholeNumber(text)) value = static_cast<double>(*number);
    } else {
        value = ParseFiniteNumber(text);
    }
    if (!value || !Allows(*value)) return std::nullopt;
    return value;
}

}  // namespace tz4870
