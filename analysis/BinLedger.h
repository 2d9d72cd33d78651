#pragma once

#include <cstddef>
#include <vector>

#include "analysis/SineSpectrum.h"
#include "analysis/SpectrumWindow.h"

namespace tz4870 {

// The bins of a one-sided power spectrum (|X[k]|², k = 0 to N/2, through
// `window`) given out lobe by lobe, each bin at most once: IEEE 1241's
// bookkeeping. Each bin is weighted by the two-sided bins it stands for (1 at
// DC and N/2, 2 elsewhere) and scaled to codes², so that a sine of amplitude
// A holds A²/2 in its lobe and white noise of σ² codes² holds σ² per unit of
// weight times N over the whole band. Lobes are taken from the bins the
// spectrum holds one by one (taking any other is a caller's mistake); the
// rest is those left of them and the spectrum's sums of the others.
class BinLedger {
  public:
    struct Share {
        double power = 0.0;   // codes²
        double weight = 0.0;  // two-sided bins
    };

    BinLedger(const SineSpectrum& spectrum, const SpectrumWindow& window);

    double Weight(std::size_t k) const;
    // A bin held, or the largest of the others.
    double Power(std::size_t k) const;
    // The bins of the lobe around `centre` (± the window's lobe) not yet
    // taken, taken now.
    Share Take(double centre);
    // Every bin not taken; `largest` the largest of them (0 when none is left).
    Share Rest(std::size_t& largest) const;

  private:
    const SineSpectrum& spectrum;
    std::size_t n;
    std::vector<bool> taken;
    double scale;
    std::size_t lobe;
};

}  // namespace tz4870
