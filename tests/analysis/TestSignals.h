#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace tz4870 {

// Signals whose statistics are known in advance, from a fixed seed so that
// every run sees the same samples.
inline std::vector<double> WhiteNoise(std::size_t n, double sigma, double offset = 0.0,
                                      std::uint64_t seed = 1) {
    std::mt19937_64 generator(seed);
    std::normal_distribution<double> normal(offset, sigma);
    std::vector<double> samples(n);
    for (double& s : samples) s = normal(generator);
    return samples;
}

// The same quantised to whole codes, as the converter delivers them.
inline std::vector<std::int32_t> WhiteNoiseCodes(std::size_t n, double sigma, double offset,
                                                 std::uint64_t seed = 1) {
    std::vector<std::int32_t> codes;
    codes.reserve(n);
    for (const double s : WhiteNoise(n, sigma, offset, seed))
        codes.push_back(static_cast<std::int32_t>(std::lround(s)));
    return codes;
}

inline std::vector<double> Sine(std::size_t n, double amplitude, double frequencyHz, double sampleRateHz) {
    std::vector<double> samples(n);
    for (std::size_t i = 0; i < n; ++i) {
        samples[i] = amplitude *
                     std::sin(2.0 * std::numbers::pi * frequencyHz * static_cast<double>(i) / sampleRateHz);
    }
    return samples;
}

}  // namespace tz4870
