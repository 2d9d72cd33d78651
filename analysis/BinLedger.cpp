#include "analysis/BinLedger.h"

#include <algorithm>
#include <cmath>

namespace tz4870 {

BinLedger::BinLedger(std::span<const double> power, std::size_t n, const SpectrumWindow& window)
    : power(power),
      n(n),
      taken(power.size(), false),
      scale(1.0 / (static_cast<double>(n) * static_cast<double>(n) * window.MeanSquare())),
      lobe(static_cast<std::size_t>(window.LobeBins())) {}

double BinLedger::Weight(std::size_t k) const {
    return k == 0 || 2 * k == n ? 1.0 : 2.0;
}

double BinLedger::Power(std::size_t k) const {
    return Weight(k) * power[k] * scale;
}

BinLedger::Share BinLedger::Take(double centre) {
    const auto middle = static_cast<std::size_t>(std::lround(centre));
    Share share;
    const std::size_t from = middle > lobe ? middle - lobe : 0;
    for (std::size_t k = from; k <= std::min(power.size() - 1, middle + lobe); ++k) {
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
    for (std::size_t k = 0; k < power.size(); ++k) {
        if (taken[k]) continue;
        share.power += Power(k);
        share.weight += Weight(k);
        if (!any || power[k] > power[largest]) largest = k;
        any = true;
    }
    return share;
}

}  // namespace tz4870
