#include "analysis/HostTimeGaps.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/SampleIntervals.h"

namespace tz4870 {

HostTimeGaps FindHostTimeGaps(std::span<const double> seconds) {
    HostTimeGaps result;
    if (seconds.size() < 3) return result;
    std::vector<double> intervals(seconds.size() - 1);
    for (std::size_t i = 1; i < seconds.size(); ++i) intervals[i - 1] = seconds[i] - seconds[i - 1];
    std::vector<double> sorted = intervals;
    const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    result.medianSeconds = *middle;
    double sum = 0.0;
    double squares = 0.0;
    std::size_t counted = 0;
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        if (intervals[i] > kGapIntervalRatio * result.medianSeconds) {
            if (result.gaps++ == 0) {
                result.firstGapAt = i + 1;
                result.firstGapSeconds = intervals[i];
            }
            continue;
        }
        sum += intervals[i];
        squares += intervals[i] * intervals[i];
        ++counted;
    }
    if (counted > 0) {
        const double mean = sum / static_cast<double>(counted);
        result.gapFreeSpreadSeconds =
            std::sqrt(std::max(0.0, squares / static_cast<double>(counted) - mean * mean));
    }
    return result;
}

}  // namespace tz4870
