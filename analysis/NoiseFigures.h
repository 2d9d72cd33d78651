#pragma once

#include <cstdint>
#include <span>

namespace tz4870 {

// The noise figures of a run of samples. The standard deviation is the
// population form (over N): it describes the samples taken, the way the
// status line's RMS noise does. The resolutions are in bits; every other
// figure is in the units of the samples (ADC codes unless scaled).
struct NoiseFigures {
    std::int64_t count = 0;
    double mean = 0.0;
    double std = 0.0;
    double min = 0.0;
    double max = 0.0;
    double peakToPeak = 0.0;
    // resolution - log2(std in codes); the full resolution when std is at
    // most one code.
    double effectiveResolutionBits = 0.0;
    // resolution - log2(peak-to-peak in codes); the full resolution when it
    // is at most one code.
    double noiseFreeResolutionBits = 0.0;

    // The same figures with the mean, spread and extremes multiplied by
    // `unitsPerCode` (DisplayModel::Scale); the count and the resolutions,
    // which do not depend on units, stay.
    NoiseFigures InUnits(double unitsPerCode) const;
};

// The figures of `codes` for a converter of `resolutionBits`, from exact
// integer sums as the sample window keeps them. An empty run gives a zero
// count and zero figures.
NoiseFigures ComputeNoiseFigures(std::span<const std::int32_t> codes, std::int32_t resolutionBits);

// bits - log2(spread), at most `bits`: a spread of one code or less gives
// the full resolution. Shared by every resolution so that they follow one
// rule.
double ResolutionBits(std::int32_t resolutionBits, double spreadInCodes);

}  // namespace tz4870
