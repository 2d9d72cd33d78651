#pragma once

#include <cstdint>
#include <optional>

namespace tz4870 {

// The logging settings in time: the dialog shows hours, minutes and seconds
// derived from the point count, and turns a chosen time back into points,
// both with truncating integer division.
struct LogDuration {
    // The most points one run of the Data Logging dialog logs, whether given
    // as points or as a time.
    static constexpr std::int32_t kMostPoints = 5000000;
    // The command line's and Python's long runs: a text log announces its
    // points in 32 bits; an HDF5 record counts in 64 and is held to a year
    // of the fastest controller.
    static constexpr std::int64_t kMostTextLogPoints = 2147483647;
    static constexpr std::int64_t kMostRecordPoints = 100000000000;
    // The longest --time: 30 days.
    static constexpr std::int64_t kMostRunSeconds = 30LL * 24 * 3600;

    std::int32_t hours = 0;
    std::int32_t minutes = 0;
    std::int32_t seconds = 0;

    // The time pointCount × samplePeriodMs split up; the hours are not
    // limited to the 60 the dialog's field accepts.
    static LogDuration OfPoints(std::int32_t pointCount, std::int32_t samplePeriodMs);

    // How many points fill this time at the period. A period below 1 ms has
    // no answer (the time would be filled by any number of points).
    std::optional<std::int64_t> Points(std::int32_t samplePeriodMs) const;
    std::int64_t TotalSeconds() const;
};

}  // namespace tz4870
