/*
 * Reduces a run of timestamps to figures of its spacing in one call that keeps no state. A first
 * pass over neighbouring differences gives the extremes and the spread; a second copies the
 * differences out to find their median, against which gaps are counted. Differences stay whole
 * nanoseconds until they enter a floating-point figure.
 */
#include "analysis/SampleIntervals.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tz4870 {

SampleIntervals MeasureSampleIntervals(std::span<const std::int64_t> timestampsNs) {
    SampleIntervals result;
    // One timestamp or none has no interval: every figure stays zero, and the divisions by n below
    // are never reached.
    if (timestampsNs.size() < 2) return result;
    const auto n = static_cast<std::int64_t>(timestampsNs.size() - 1);
    result.intervals = n;
    // The mean interval is exact from the two ends; the spread is taken
    // about it in a second pass.
    const std::int64_t span = timestampsNs.back() - timestampsNs.front();
    const double meanNs = static_cast<double>(span) / static_cast<double>(n);
    std::int64_t shortest = timestampsNs[1] - timestampsNs[0];
    std::int64_t longest = shortest;
    double squares = 0.0;
    for (std::size_t i = 1; i < timestampsNs.size(); ++i) {
        const std::int64_t interval = timestampsNs[i] - timestampsNs[i - 1];
        shortest = std::min(shortest, interval);
        longest = std::max(longest, interval);
        const double deviation = static_cast<double>(interval) - meanNs;
        squares += deviation * deviation;
    }
    result.meanSeconds = meanNs * 1e-9;
    result.sampleRateHz = span > 0 ? static_cast<double>(n) / (static_cast<double>(span) * 1e-9) : 0.0;
    result.jitterSeconds = std::sqrt(squares / static_cast<double>(n)) * 1e-9;
    result.shortestSeconds = static_cast<double>(shortest) * 1e-9;
    result.longestSeconds = static_cast<double>(longest) * 1e-9;
    std::vector<std::int64_t> intervals(timestampsNs.size() - 1);
    for (std::size_t i = 1; i < timestampsNs.size(); ++i)
        intervals[i - 1] = timestampsNs[i] - timestampsNs[i - 1];
    // The median, unlike the mean, is hardly moved by the gaps themselves. For intervals 10, 10,
    // 20, 10 the middle is index 2 in sorted order, 10, so the limit is 15 and one gap counts.
    const auto middle = intervals.begin() + static_cast<std::ptrdiff_t>(intervals.size() / 2);
    std::nth_element(intervals.begin(), middle, intervals.end());
    const double limit = kGapIntervalRatio * static_cast<double>(*middle);
    result.gaps = std::count_if(intervals.begin(), intervals.end(), [limit](std::int64_t interval) {
        return static_cast<double>(interval) > limit;
    });
    return result;
}

}  // namespace tz4870
