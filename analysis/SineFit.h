#pragma once

#include <cstdint>
#include <span>

namespace tz4870 {

// When each sample was taken: its own time (the host's stamps, in seconds),
// or uniformly one period apart from 0.
struct SampleTimes {
    std::span<const double> seconds;  // empty: uniform
    double periodSeconds = 1.0;

    double At(std::size_t index) const {
        return seconds.empty() ? static_cast<double>(index) * periodSeconds : seconds[index];
    }
};

// y = offset + amplitude·cos(2π·f·t + phase), fitted by least squares.
struct SineFitResult {
    double frequencyHz = 0.0;
    double amplitude = 0.0;
    double offset = 0.0;
    double phaseRadians = 0.0;  // at t = 0
    double residualRms = 0.0;
    int iterations = 0;
};

// The four-parameter sine fit: Gauss-Newton on amplitude, phase, offset and
// frequency, started from `startHz`, which must lie within a fraction of a
// frequency bin (1 / record length) of the tone. The codes are read once per
// iteration and never copied.
SineFitResult FitSine(std::span<const std::int32_t> codes, const SampleTimes& times, double startHz);

}  // namespace tz4870
