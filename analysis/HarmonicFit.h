#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tz4870 {

struct HarmonicFitResult {
    double offset = 0.0;
    std::vector<double> amplitudes;  // one per order asked for, in codes
    double residualSquares = 0.0;    // Σ of the residual's squares
};

// A least-squares fit of an offset and a sine at each of `orders` times the
// tone's `radiansPerSample` (IEEE 1057's sine fit with harmonics, the
// frequency held): what it measures does not depend on a window, so it
// separates the tone and its harmonics from DC, from their aliases and from
// each other wherever they lie at least a bin apart (1/N of a cycle per
// sample), which the caller sees to. Evenly spaced samples; two passes over
// the codes, the normal equations' sums of sines in closed form.
HarmonicFitResult FitHarmonics(std::span<const std::int32_t> codes, double radiansPerSample,
                               std::span<const int> orders);

}  // namespace tz4870
