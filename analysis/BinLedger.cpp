/*
 * Splits a spectrum's power between lobes and the remainder, with one flag per bin as the shared
 * state. Take marks each bin it counts and Rest sums the unmarked ones, so the lobes must be taken
 * before Rest is asked for what remains.
 */
#include "analysis/BinLedger.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tz4870 {

BinLedger::BinLedger(const SineSpectrum& spectrum, const SpectrumWindow& window)
    : spectrum(spectrum),
      n(spectrum.Records()),
      taken(spectrum.Bins(), false),
      scale(1.0 / (static_cast<double>(n) * static_cast<double>(n) * window.MeanSquare())),
      lobe(static_cast<std::size_t>(window.LobeBins())) {}

double BinLedger::Weight(std::size_t k) const {
    // For n = 8, bins 0 and 4 weigh 1 and bins 1 to 3 weigh 2, 8 in all; an odd n has no bin with
    // 2k = n.
    return k == 0 || 2 * k == n ? 1.0 : 2.0;
}

double BinLedger::Power(std::size_t k) const {
    return Weight(k) * spectrum.At(k) * scale;
}

BinLedger::Share BinLedger::Take(double centre) {
    const auto middle = static_cast<std::size_t>(std::lround(centre));
    Share share;
    // The type is unsigned, so a plain subtraction would wrap: middle 2 with lobe 3 starts at 0.
    const std::size_t from = middle > lobe ? middle - lobe : 0;
    for (std::size_t k = from; k <= std::min(spectrum.Bins() - 1, middle + lobe); ++k) {
        if (!spectrum.Holds(k)) throw std::logic_error("a lobe of the spectrum that was not kept");
        // Where two lobes overlap, the shared bins count for the earlier call alone.
        if (taken[k]) continue;
        taken[k] = true;
        share.power += Power(k);
        share.weight += Weight(k);
    }
    return share;
}

BinLedger::Share BinLedger::Rest(std::size_t& largest) const {
    Share share;
    largest = 0;
    bool any = false;
    double largestPower = 0.0;
    const auto consider = [&](std::size_t k, double p) {
        // Compares power before weighting; a tie goes to the lower bin.
        if (!any || p > largestPower || (p == largestPower && k < largest)) {
            largest = k;
            largestPower = p;
        }
        any = true;
    };
    for (const SineSpectrum::Range& range : spectrum.Held()) {
        for (std::size_t k = range.from; k <= range.to; ++k) {
            if (taken[k]) continue;
            const double p = spectrum.At(k);
            share.power += Weight(k) * p * scale;
            share.weight += Weight(k);
            consider(k, p);
        }
    }
    const SineSpectrum::Outside& outside = spectrum.OutsideHeld();
    if (outside.weight > 0) {
        // This sum already carries its bins' weights, so only the scale is applied.
        share.power += outside.weightedPower * scale;
        share.weight += outside.weight;
        consider(outside.largest, outside.largestPower);
    }
    return share;
}

}  // namespace tz4870
