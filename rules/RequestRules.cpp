/*
 * Parses and checks the code ranges, durations and point counts of a request against the rules in
 * the header. The parsers return nothing for text that breaks a rule and leave the wording of the
 * message to the caller.
 */
#include "rules/RequestRules.h"

#include "platform/text/NumberText.h"

namespace tz4870::rules {

bool AllowsCodeRange(double lo, double hi) {
    return kCode.Allows(lo) && kCode.Allows(hi) && lo <= hi;
}

std::optional<std::pair<std::int32_t, std::int32_t>> ParseCodeRange(std::string_view text) {
    // From 1: the low code may be negative, "-5:5".
    const auto colon = text.find(':', 1);
    // The search from 1 also turns down ":5", whose low code is empty.
    if (colon == std::string_view::npos) return std::nullopt;
    const auto lo = kCode.Parse(text.substr(0, colon));
    const auto hi = kCode.Parse(text.substr(colon + 1));
    if (!lo || !hi || *lo > *hi) return std::nullopt;
    // Both casts fit, since kCode keeps the codes within plus or minus 2^24.
    return std::pair(static_cast<std::int32_t>(*lo), static_cast<std::int32_t>(*hi));
}

namespace {

// Only the hours' rule differs between the two kinds of duration; minutes and seconds use
// kDurationField.
std::optional<std::int64_t> ParseFields(std::string_view text, const NumberRule& hours) {
    std::int64_t seconds = 0;
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        // The last field runs to the end of the text, so a further colon lands in it and fails the
        // digit check.
        const std::size_t colon = i < 2 ? text.find(':', start) : text.size();
        if (colon == std::string_view::npos) return std::nullopt;
        const std::string_view field = text.substr(start, colon - start);
        // Digits only, as the dialog's fields take them: no sign.
        if (field.empty() || field.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        const auto value = (i == 0 ? hours : kDurationField).Parse(field);
        if (!value) return std::nullopt;
        // "1:30:05" goes through 1 and 90 to 5405 seconds.
        seconds = seconds * 60 + static_cast<std::int64_t>(*value);
        start = colon + 1;
    }
    return seconds;
}

constexpr NumberRule kLongDurationHours{0, 720, true, false, "from 0 to 720"};

}  // namespace

std::optional<std::int64_t> ParseDuration(std::string_view text) {
    return ParseFields(text, kDurationField);
}

std::optional<std::int64_t> ParseLongDuration(std::string_view text) {
    const auto seconds = ParseFields(text, kLongDurationHours);
    // The fields alone do not keep to 30 days: 720:00:00 gives 2592000 seconds and passes,
    // 720:00:01 is in range field by field but one second too long.
    if (!seconds || *seconds > kLongestLongDurationS) return std::nullopt;
    return seconds;
}

std::optional<std::string> LongLogProblem(std::int64_t points, bool hdfRecord) {
    if (hdfRecord || points <= kMostTextLogPoints) return std::nullopt;
    return std::to_string(points) + " points are more than the " + std::to_string(kMostTextLogPoints) +
           " a text log can announce; log to an HDF5 record (.h5)";
}

std::string DurationPoints::TooManyText() const {
    return "gives " + std::to_string(points) + " points at this period, more than the " +
           std::to_string(static_cast<long long>(kLogPoints.highest)) + " one run can log";
}

DurationPoints PointsForDuration(std::int64_t milliseconds, std::int64_t periodMs) {
    // Must come before the division, which a period of 0 would break.
    if (periodMs < 1) return {DurationPoints::Problem::PeriodBelow1Ms, 0};
    const std::int64_t points = milliseconds / periodMs;
    if (points > static_cast<std::int64_t>(kLogPoints.highest))
        return {DurationPoints::Problem::TooManyPoints, points};
    return {DurationPoints::Problem::None, points};
}

}  // namespace tz4870::rules
