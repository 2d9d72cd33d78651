#pragma once

#include <cstddef>

#include "analysis/SampleTimes.h"

namespace tz4870 {

// Where the host's times of a record break its even spacing: an interval
// longer than kGapIntervalRatio times the median one is a missed sample or
// a longer gap.
struct HostTimeGaps {
    std::size_t gaps = 0;
    std::size_t firstGapAt = 0;  // the sample after the first gap
    double firstGapSeconds = 0.0;
    double medianSeconds = 0.0;
    // The intervals' population standard deviation, gaps left out.
    double gapFreeSpreadSeconds = 0.0;
};

// From the samples' own times (nothing for uniform ones); the intervals are
// read from the times again for each figure rather than kept, so that a
// long record's take nothing of their size.
HostTimeGaps FindHostTimeGaps(const SampleTimes& times);

}  // namespace tz4870
