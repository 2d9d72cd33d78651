#include "analysis/AllanDeviation.h"

#include <cmath>

#include "analysis/HeldCodeHistory.h"
#include "analysis/StreamingAllan.h"

namespace tz4870 {

namespace {

// The two adjacent window sums slide one sample per step, so each octave
// costs O(N) and no copy of the run is made. The samples slide in long
// double about the first sample, which keeps the rounding that builds up
// over millions of steps far below the differences it measures. (Codes
// slide in integers, exactly, in StreamingAllan.)
std::vector<AllanPoint> Overlapping(std::span<const double> y, double sampleRateHz) {
    using Sum = long double;
    std::vector<AllanPoint> points;
    const std::size_t n = y.size();
    if (n < 4 || !(sampleRateHz > 0)) return points;
    const Sum origin = static_cast<Sum>(y[0]);
    auto at = [&](std::size_t i) { return static_cast<Sum>(y[i]) - origin; };
    for (std::size_t m = 1; m <= n / 4; m *= 2) {
        Sum first = 0;
        Sum second = 0;
        for (std::size_t i = 0; i < m; ++i) {
            first += at(i);
            second += at(i + m);
        }
        const std::size_t terms = n - 2 * m + 1;
        long double squares = 0;
        for (std::size_t j = 0;; ++j) {
            const auto difference = static_cast<long double>(second - first);
            squares += difference * difference;
            if (j + 1 == terms) break;
            first += at(j + m) - at(j);
            second += at(j + 2 * m) - at(j + m);
        }
        const long double md = static_cast<long double>(m);
        const long double variance = squares / (2.0L * md * md * static_cast<long double>(terms));
        points.push_back({static_cast<double>(m) / sampleRateHz, static_cast<double>(std::sqrt(variance)),
                          static_cast<std::int64_t>(terms)});
    }
    return points;
}

}  // namespace

std::vector<AllanPoint> OverlappingAllanDeviation(std::span<const double> samples, double sampleRateHz) {
    return Overlapping(samples, sampleRateHz);
}

std::vector<AllanPoint> OverlappingAllanDeviation(std::span<const std::int32_t> codes, double sampleRateHz) {
    if (!(sampleRateHz > 0)) return {};
    HeldCodeHistory history(codes);
    StreamingAllan allan(sampleRateHz, history);
    allan.Add(codes);
    return allan.Points();
}

}  // namespace tz4870
