/*
 * Sorts the bins of a power spectrum, as they arrive, into those stored one by one and those
 * folded into two sums and a maximum. The constructor settles the stored set first: disjoint
 * ranges, a bitmap for membership, and one packed array of powers. Add routes each bin by that
 * bitmap, and At finds a stored power through the same Slot lookup that Add wrote it with. Sums
 * only accumulate, so a bin outside the ranges must come once.
 */
#include "analysis/SineSpectrum.h"

#include <algorithm>
#include <stdexcept>

namespace tz4870 {

SineSpectrum::SineSpectrum(std::size_t n, std::vector<Range> ranges, std::size_t runLength)
    : n(n), heldBits((n / 2 + 1 + 63) / 64, 0), runLength(std::max<std::size_t>(1, runLength)) {
    const std::size_t last = Bins() - 1;
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.from < b.from; });
    for (const Range& range : ranges) {
        if (range.from > last || range.to < range.from) continue;
        const Range cut{range.from, std::min(range.to, last)};
        // Comparing with the last range alone is enough because the ranges are sorted by start.
        // The + 1 also joins ranges that merely touch: {3, 5} and {6, 9} become {3, 9}.
        if (!held.empty() && cut.from <= held.back().to + 1) {
            held.back().to = std::max(held.back().to, cut.to);
        } else {
            held.push_back(cut);
        }
    }
    std::size_t count = 0;
    for (const Range& range : held) {
        heldFirst.push_back(count);
        count += range.to - range.from + 1;
        for (std::size_t k = range.from; k <= range.to; ++k) heldBits[k / 64] |= std::uint64_t{1} << (k % 64);
    }
    powers.assign(count, 0.0);
    // Rounded up, DC left out: n = 16 with runs of 3 has bins 1 to 8 and so 3 runs, the last of
    // two bins. The starting power of -1 lies below any real power, so a run's first bin replaces
    // it.
    const std::size_t runs = (Bins() - 1 + this->runLength - 1) / this->runLength;
    runPeaks.assign(runs, {0, -1.0});
}

bool SineSpectrum::Holds(std::size_t bin) const {
    return bin < Bins() && (heldBits[bin / 64] >> (bin % 64) & 1U) != 0;
}

bool SineSpectrum::HoldsAll(std::span<const Range> ranges) const {
    return std::all_of(ranges.begin(), ranges.end(), [&](const Range& range) {
        // Bins past the end are not asked for, so a range wholly beyond it counts as held.
        for (std::size_t k = range.from; k <= std::min(range.to, Bins() - 1); ++k) {
            if (!Holds(k)) return false;
        }
        return true;
    });
}

std::size_t SineSpectrum::Slot(std::size_t bin) const {
    // The range before the first one starting after the bin is the one holding it, which is true
    // only if Holds(bin). With {0, 2} and {10, 12} held, bin 11 lands in slot 3 + 11 - 10 = 4.
    const auto after = std::upper_bound(held.begin(), held.end(), bin,
                                        [](std::size_t k, const Range& range) { return k < range.from; });
    const auto index = static_cast<std::size_t>(after - held.begin()) - 1;
    return heldFirst[index] + bin - held[index].from;
}

double SineSpectrum::At(std::size_t bin) const {
    if (Holds(bin)) return powers[Slot(bin)];
    if (anyOutside && bin == outside.largest) return outside.largestPower;
    throw std::logic_error("a bin of the spectrum that was not kept");
}

void SineSpectrum::Add(std::span<const std::size_t> bins, std::span<const double> values) {
    for (std::size_t i = 0; i < bins.size(); ++i) {
        const std::size_t k = bins[i];
        const double p = values[i];
        // Ties go to the lower bin, as a search from bin 0 upwards finds it.
        if (k > 0) {
            if (p > peakPower || (p == peakPower && k < peak)) {
                peak = k;
                peakPower = p;
            }
            auto& [top, topPower] = runPeaks[(k - 1) / runLength];
            if (p > topPower || (p == topPower && k < top)) {
                top = k;
                topPower = p;
            }
        }
        if (Holds(k)) {
            powers[Slot(k)] = p;
            continue;
        }
        // For an odd n no bin meets 2k = n, so the last one keeps the weight 2.
        const double weight = k == 0 || 2 * k == n ? 1.0 : 2.0;
        outside.weightedPower += weight * p;
        outside.weight += weight;
        if (!anyOutside || p > outside.largestPower || (p == outside.largestPower && k < outside.largest)) {
            outside.largest = k;
            outside.largestPower = p;
            anyOutside = true;
        }
    }
}

}  // namespace tz4870
