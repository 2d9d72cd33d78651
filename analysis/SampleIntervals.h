#pragma once

#include <cstdint>
#include <span>

namespace tz4870 {

// How evenly the host received the samples, from the monotonic time of each
// (steady_clock, in nanoseconds).
struct SampleIntervals {
    std::int64_t intervals = 0;  // timestamps - 1
    // (timestamps - 1) over the time from the first to the last; 0 without
    // two timestamps that differ.
    double sampleRateHz = 0.0;
    double meanSeconds = 0.0;
    // The population standard deviation of the intervals: the jitter.
    double jitterSeconds = 0.0;
    double shortestSeconds = 0.0;
    double longestSeconds = 0.0;
    // Intervals longer than kGapIntervalRatio times the median one: a missed
    // sample or a longer gap in the host's times.
    std::int64_t gaps = 0;
};

// An interval this many times the median one or longer is a gap: a missed
// sample doubles it, while the host's own scatter stays well below half.
inline constexpr double kGapIntervalRatio = 1.5;

// Timestamps out of order (which a monotonic clock never gives) count as
// negative intervals rather than being dropped, so that they show.
SampleIntervals MeasureSampleIntervals(std::span<const std::int64_t> timestampsNs);

}  // namespace tz4870
