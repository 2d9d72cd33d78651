#pragma once

#include <cstdint>
#include <limits>
#include <span>

#include "analysis/NoiseFigures.h"

namespace tz4870 {

// Noise figures of whole ADC codes fed one block at a time, in constant
// memory, so that a file of millions of codes never has to be held. The sums
// are integers, so the figures are exact whatever the order or the length
// (up to 2^31 codes of 32 bits).
class NoiseAccumulator {
  public:
    void Add(std::int32_t code);
    void Add(std::span<const std::int32_t> codes);

    std::int64_t Count() const { return count; }
    NoiseFigures Figures(std::int32_t resolutionBits) const;

  private:
    __extension__ using Int128 = __int128;

    std::int64_t count = 0;
    Int128 sum = 0;
    Int128 squares = 0;
    std::int32_t lowest = std::numeric_limits<std::int32_t>::max();
    std::int32_t highest = std::numeric_limits<std::int32_t>::min();
};

}  // namespace tz4870
