#include "analysis/NoiseFigures.h"

#include <cmath>
#include <utility>

#include "analysis/NoiseAccumulator.h"

namespace tz4870 {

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

NoiseFigures ComputeNoiseFigures(std::span<const std::int32_t> codes, std::int32_t resolutionBits) {
    NoiseAccumulator accumulator;
    accumulator.Add(codes);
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
