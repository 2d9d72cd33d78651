#include "sim/TransferModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/SimulationConfig.h"

namespace tz4870 {

TransferModel::TransferModel(const SimulationTransfer& transfer, const BoardCoding& coding)
    : coding(coding),
      lsbVolts(BoardCatalogue::LsbVolts(coding)) {
    const std::size_t codes = std::size_t{1} << coding.bits;
    const double half = static_cast<double>(codes) / 2.0;
    // Each code's extra width; a code k LSB wider pushes every transition
    // above it up by k, as a bit weight error does.
    std::vector<double> extra(codes, 0.0);
    if (transfer.carryBit > 0) {
        const std::size_t period = std::size_t{2} << transfer.carryBit;
        for (std::size_t carry = std::size_t{1} << transfer.carryBit; carry < codes; carry += period) {
            extra[carry - 1] += transfer.carryWidthLsb;
        }
    }
    for (const std::int32_t code : transfer.missingCodes) {
        if (code > coding.MinCode() && code < coding.MaxCode()) {
            extra[static_cast<std::size_t>(code - coding.MinCode())] = -1.0;
        }
    }
    transitions.resize(codes - 1);
    double shift = 0.0;
    for (std::size_t index = 1; index < codes; ++index) {
        shift += extra[index - 1];
        // Position in the range from -1 (bottom) to 1 (top).
        const double x = (static_cast<double>(index) - half) / half;
        double inl = 0.0;
        if (transfer.inl == SimulationTransfer::Inl::Bow) inl = transfer.inlLsb * (1.0 - x * x);
        if (transfer.inl == SimulationTransfer::Inl::S)
            inl = transfer.inlLsb * std::sin(std::numbers::pi * x);
        transitions[index - 1] = static_cast<double>(index) - 0.5 + shift + inl;
    }
    // A steep shape or a missing code next to a narrow one must not make the
    // levels run backwards: a code is never narrower than nothing.
    for (std::size_t i = 1; i < transitions.size(); ++i)
        transitions[i] = std::max(transitions[i], transitions[i - 1]);
}

std::int32_t TransferModel::Quantise(double volts) const {
    const double level = volts / lsbVolts - static_cast<double>(coding.MinCode());
    const auto above = std::upper_bound(transitions.begin(), transitions.end(), level);
    return coding.MinCode() + static_cast<std::int32_t>(above - transitions.begin());
}

}  // namespace tz4870
