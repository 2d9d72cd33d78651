#pragma once

#include <cstddef>
#include <span>

namespace tz4870 {

// Where the host's times of a record, in seconds, break its even spacing:
// an interval longer than kGapIntervalRatio times the median one is a
// missed sample or a longer gap.
struct HostTimeGaps {
    std::size_t gaps = 0;
    std::size_t firstGapAt = 0;  // the sample after the first gap
    double firstGapSeconds = 0.0;
    double medianSeconds = 0.0;
    // The intervals' population standard deviation, gaps left out.
    double gapFreeSpreadSeconds = 0.0;
};

HostTimeGaps FindHostTimeGaps(std::span<const double> seconds);

}  // namespace tz4870
