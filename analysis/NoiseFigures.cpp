/*
 * Computes noise figures by one of two routes. Whole codes within 32 bits go through
 * NoiseAccumulator's integer sums; a run with any other sample goes through TwoPass. Both routes
 * end in ResolutionBits, so their bit figures follow the same rule, and InUnits rescales a
 * finished set.
 */
#include "analysis/NoiseFigures.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/NoiseAccumulator.h"

namespace tz4870 {

namespace {

// NaN fails the first comparison and infinities fail the range, so a sample that passes converts
// to int32 without overflow.
bool IsWholeCode(double sample) {
    return sample == std::floor(sample) && sample >= std::numeric_limits<std::int32_t>::min() &&
           sample <= std::numeric_limits<std::int32_t>::max();
}

NoiseFigures TwoPass(std::span<const double> samples, std::int32_t resolutionBits) {
    NoiseFigures figures;
    figures.count = static_cast<std::int64_t>(samples.size());
    double sum = 0.0;
    for (const double s : samples) sum += s;
    figures.mean = sum / static_cast<double>(samples.size());
    // The second pass about the mean keeps the cancellation of
    // sum(x^2) - N mean^2 out of the result.
    double squares = 0.0;
    for (const double s : samples) squares += (s - figures.mean) * (s - figures.mean);
    figures.std = std::sqrt(squares / static_cast<double>(samples.size()));
    // Dereferencing needs at least one sample; ComputeNoiseFigures keeps empty runs away, since
    // all_of is true for them.
    const auto [lowest, highest] = std::minmax_element(samples.begin(), samples.end());
    figures.min = *lowest;
    figures.max = *highest;
    figures.peakToPeak = figures.max - figures.min;
    figures.effectiveResolutionBits = ResolutionBits(resolutionBits, figures.std);
    figures.noiseFreeResolutionBits = ResolutionBits(resolutionBits, figures.peakToPeak);
    return figures;
}

}  // namespace

NoiseFigures NoiseFigures::InUnits(double unitsPerCode) const {
    NoiseFigures scaled = *this;
    scaled.mean *= unitsPerCode;
    scaled.std *= std::abs(unitsPerCode);
    scaled.min *= unitsPerCode;
    scaled.max *= unitsPerCode;
    // Extremes 2 and 5 times -1 become -2 and -5, so they trade places to keep min below max.
    if (unitsPerCode < 0) std::swap(scaled.min, scaled.max);
    scaled.peakToPeak *= std::abs(unitsPerCode);
    return scaled;
}

NoiseFigures ComputeNoiseFigures(std::span<const double> samples, std::int32_t resolutionBits) {
    if (!std::all_of(samples.begin(), samples.end(), IsWholeCode)) return TwoPass(samples, resolutionBits);
    NoiseAccumulator accumulator;
    for (const double s : samples) accumulator.Add(static_cast<std::int32_t>(s));
    return accumulator.Figures(resolutionBits);
}

double ResolutionBits(std::int32_t resolutionBits, double spreadInCodes) {
    // A spread below one code (a single code off among thousands) would
    // claim more bits than the converter has.
    if (!(spreadInCodes > 1)) return resolutionBits;
    // At 12 bits a spread of 8 codes leaves 12 - 3 = 9 bits.
    return resolutionBits - std::log2(spreadInCodes);
}

}  // namespace tz4870
