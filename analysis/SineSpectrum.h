#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace tz4870 {

// The one-sided power spectrum of a record of N codes (bins 0 to N/2) as a
// sine analysis keeps it: the bins it takes one by one (around DC, the tone
// and its harmonics, which must be known before the bins come) and, of all
// the others, only their sums and the largest; besides, the largest bin
// but DC and the largest of each run of bins for drawing. Filled by Add as
// the transform makes the bins, in any order, each bin once; its size does
// not grow with the record but for the bins held.
class SineSpectrum {
  public:
    struct Range {
        std::size_t from = 0;  // bins from to to, both counted
        std::size_t to = 0;
    };
    // The bins outside those held: Σ weight·power (the weight 1 at DC and
    // N/2, 2 elsewhere: the two-sided bins each stands for) and Σ weight.
    struct Outside {
        double weightedPower = 0.0;
        double weight = 0.0;
        std::size_t largest = 0;  // the first of the largest; valid when weight > 0
        double largestPower = 0.0;
    };

    // `held` in any order, overlapping or beyond N/2 (cut there); `runLength`
    // the bins of a run from bin 1 on.
    SineSpectrum(std::size_t n, std::vector<Range> held, std::size_t runLength);

    void Add(std::span<const std::size_t> bins, std::span<const double> powers);

    std::size_t Records() const { return n; }
    std::size_t Bins() const { return n / 2 + 1; }
    bool Holds(std::size_t bin) const;
    bool HoldsAll(std::span<const Range> ranges) const;
    // The power of a bin held, or of the largest outside them; anything else
    // is a caller's mistake (std::logic_error).
    double At(std::size_t bin) const;
    const std::vector<Range>& Held() const { return held; }
    const Outside& OutsideHeld() const { return outside; }
    // The largest bin but DC, the first of them when several are equal.
    std::size_t Peak() const { return peak; }
    // Each run's largest bin and its power, runs in order.
    const std::vector<std::pair<std::size_t, double>>& RunPeaks() const { return runPeaks; }

  private:
    std::size_t Slot(std::size_t bin) const;

    std::size_t n;
    std::vector<Range> held;             // merged, in order
    std::vector<std::size_t> heldFirst;  // where each range's powers start in `powers`
    std::vector<double> powers;
    std::vector<std::uint64_t> heldBits;  // one bit a bin
    Outside outside;
    bool anyOutside = false;
    std::size_t peak = 0;
    double peakPower = -1.0;
    std::size_t runLength;
    std::vector<std::pair<std::size_t, double>> runPeaks;
};

}  // namespace tz4870
