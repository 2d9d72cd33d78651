#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tz4870 {

struct AllanPoint {
    double tauSeconds = 0.0;
    double deviation = 0.0;  // in the samples' units
    std::int64_t terms = 0;  // overlapping differences averaged
};

// The overlapping Allan deviation of samples taken `sampleRateHz` apart, at
// the octave-spaced averaging times tau = m/fs, m = 1, 2, 4, ...:
//   sigma^2(m) = 1 / (2 (N - 2m + 1)) * sum_j (mean(y[j+m .. j+2m)) - mean(y[j .. j+m)))^2
// over every start j. The octaves stop at m = N/4, where at least half of
// the run still feeds each difference; beyond that the points say more about
// chance than about the converter. White noise of deviation σ reads
// σ/√m. Empty for fewer than 4 samples or a rate that is not positive.
std::vector<AllanPoint> OverlappingAllanDeviation(std::span<const double> samples, double sampleRateHz);
std::vector<AllanPoint> OverlappingAllanDeviation(std::span<const std::int32_t> codes, double sampleRateHz);

}  // namespace tz4870
