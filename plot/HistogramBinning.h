#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace tz4870 {

// Bins of a histogram around a centre code, as the histogram plot shows them.
struct HistogramBins {
    // Bin centres relative to the centre, ascending, binWidth apart, the
    // middle one at 0; the number of bins is always odd.
    std::vector<double> centres;
    std::vector<double> counts;
    // The largest count of any bin, kept or not.
    double maxCount = 0.0;
    // Samples in the bins left out beyond the kept middle ones, per side.
    std::int32_t samplesBelow = 0;
    std::int32_t samplesAbove = 0;
};

// Samples are whole numbers (codes minus a whole centre). Unit bins span the
// samples symmetrically about 0 (-K .. K for the largest magnitude K); a bin
// width above 1 merges them into an odd number of wide bins with the centre
// code in the middle one (at its middle for an odd width, just left of it for
// an even one), and a single wide bin is shown between two empty ones. All
// samples equal give three bins, -binWidth, 0 and binWidth, with the samples
// in the middle.
//
// Only the middle keepBins bins (an odd number) are returned; the rest are
// counted in samplesBelow and samplesAbove. The cost grows with the number of
// samples and keepBins, not with the spread of the codes.
HistogramBins BinSamples(const std::vector<double>& samples, double binWidth, std::size_t keepBins);

// The same bins from the codes counted by value (each code with the number
// of samples that hold it), for the samples code - centre: equal, member for
// member, to BinSamples of those samples, at a cost that grows with the
// distinct codes and keepBins only.
HistogramBins BinCounts(const std::map<std::int32_t, std::int32_t>& codes, std::int64_t centre,
                        double binWidth, std::size_t keepBins);

}  // namespace tz4870
