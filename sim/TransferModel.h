#pragma once

#include <cstdint>
#include <vector>

#include "sim/BoardCatalogue.h"

namespace tz4870 {

struct SimulationTransfer;

// A converter whose code transitions sit away from the ideal ones: a smooth
// INL shape, a wider (or missing) code below each carry into one bit, and
// missing codes. Every transition level is worked out once, so a code costs
// one binary search.
class TransferModel {
  public:
    TransferModel(const SimulationTransfer& transfer, const BoardCoding& coding);

    // Volts to the code whose transition levels enclose them, clamped to the
    // converter's range.
    std::int32_t Quantise(double volts) const;

    // The level, in LSB above the bottom of the range, where the code
    // `index` codes above the lowest one begins (index 1 to 2^bits - 1).
    double Transition(std::size_t index) const { return transitions[index - 1]; }

  private:
    BoardCoding coding;
    double lsbVolts;
    std::vector<double> transitions;  // from index 1 up
};

}  // namespace tz4870
