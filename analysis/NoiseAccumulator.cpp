/*
 * Gathers the count, the sum, the sum of squares and the extremes of integer codes, then derives
 * the noise figures from them. Since Figures only reads those totals, it can be called between
 * blocks.
 */
#include "analysis/NoiseAccumulator.h"

#include <algorithm>
#include <cmath>

namespace tz4870 {

void NoiseAccumulator::Add(std::int32_t code) {
    ++count;
    sum += code;
    squares += static_cast<Int128>(std::int64_t{code} * code);
    lowest = std::min(lowest, code);
    highest = std::max(highest, code);
}

void NoiseAccumulator::Add(std::span<const std::int32_t> codes) {
    for (const std::int32_t code : codes) Add(code);
}

NoiseFigures NoiseAccumulator::Figures(std::int32_t resolutionBits) const {
    NoiseFigures figures;
    figures.count = count;
    // Returning here avoids a division by zero and keeps the starting values of lowest and highest
    // out of the figures.
    if (count == 0) {
        figures.effectiveResolutionBits = figures.noiseFreeResolutionBits = ResolutionBits(resolutionBits, 0);
        return figures;
    }
    // N * sum(x^2) - sum(x)^2 is N^2 times the population variance, exactly;
    // only the last division and the root round.
    const Int128 n = count;
    // Codes 1, 2, 3 give 3 * 14 - 6 * 6 = 6, and 6 / 9 is the variance 0.667.
    const Int128 spread = n * squares - sum * sum;
    const double nSquared = static_cast<double>(count) * static_cast<double>(count);
    figures.mean = static_cast<double>(sum) / static_cast<double>(count);
    figures.std = std::sqrt(static_cast<double>(spread) / nSquared);
    figures.min = lowest;
    figures.max = highest;
    figures.peakToPeak = static_cast<double>(std::int64_t{highest} - lowest);
    figures.effectiveResolutionBits = ResolutionBits(resolutionBits, figures.std);
    figures.noiseFreeResolutionBits = ResolutionBits(resolutionBits, figures.peakToPeak);
    return figures;
}

}  // namespace tz4870
