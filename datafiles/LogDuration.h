#pragma once

#include <cstdint>
#include <optional>

#include "rules/RequestRules.h"

namespace tz4870 {

// The logging settings in time: the dialog shows hours, minutes and seconds
// derived from the point count, and turns a chosen time back into points,
// both with truncating integer division.
struct LogDuration {
    // The most points one run logs, whether given as points or as a time.
    static constexpr auto kMostPoints = static_cast<std::int32_t>(rules::kLogPoints.highest);

    std::int32_t hours = 0;
    std::int32_t minutes = 0;
    std::int32_t seconds = 0;

    // The time pointCount × samplePeriodMs split up; the hours are not
    // limited to the 60 the dialog's field accepts.
    static LogDuration OfPoints(std::int32_t pointCount, std::int32_t samplePeriodMs);

    // How many points fill this time at the period. A period below 1 ms has
    // no answer (the time would be filled by any number of points).
    std::optional<std::int32_t> Points(std::int32_t samplePeriodMs) const;
};

}  // namespace tz4870
