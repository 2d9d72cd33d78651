#include "plot/HistogramBinning.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

namespace tz4870 {

namespace {

// Beyond this magnitude a double no longer holds every whole number; such
// samples are counted in the outermost bins.
constexpr double kMaxMagnitude = 4503599627370496.0;  // 2^52

// The bin layout: unit bin u of a sample s is t(s + a); bin g of unit bin u
// is (u + offset) / width, or always the middle one when everything merges
// into a single wide bin.
struct Layout {
    std::int64_t unitBins = 0;
    std::int64_t width = 1;
    std::int64_t offset = 0;
    std::int64_t bins = 0;
    bool single = false;
    double firstCentre = 0.0;

    std::int64_t BinOf(double sample, double a) const {
        const std::int64_t u =
            std::clamp<std::int64_t>(static_cast<std::int64_t>(std::trunc(sample + a)), 0, unitBins - 1);
        if (single) return 1;
        return std::min((u + offset) / width, bins - 1);
    }
};

Layout MakeLayout(double a, double binWidth) {
    Layout layout;
    const std::int64_t k = static_cast<std::int64_t>(std::trunc(a));
    layout.unitBins = 2 * k + 1;
    if (!(binWidth > 1)) {
        layout.bins = layout.unitBins;
        layout.firstCentre = -a;
        return layout;
    }
    const std::int64_t nb = layout.unitBins;
    layout.width = static_cast<std::int64_t>(std::trunc(std::min(binWidth, kMaxMagnitude)));
    std::int64_t nb2 = static_cast<std::int64_t>(std::trunc(std::ceil(static_cast<double>(nb) / binWidth)));
    if (nb2 % 2 == 0) ++nb2;
    nb2 = std::max<std::int64_t>(nb2, 1);
    const std::int64_t w = layout.width;
    if (w <= nb + 1) {
        const std::int64_t r = ((nb - w + 1) / 2) % w;
        layout.offset = r > 0 ? w - r : 0;
    }
    layout.single = nb2 == 1;
    layout.bins = layout.single ? 3 : nb2;
    layout.firstCentre = -static_cast<double>(layout.bins / 2) * binWidth;
    return layout;
}

// How often the most frequent bin number occurs. A hash count rather than a
// sort: the samples outside the kept bins are as many as the samples at most,
// and this runs at every status update.
double LargestRepeat(const std::vector<std::int64_t>& bins) {
    if (bins.empty()) return 0.0;
    std::size_t capacity = 16;
    while (capacity < 2 * bins.size()) capacity *= 2;
    const std::size_t mask = capacity - 1;
    const int shift = 64 - std::countr_zero(capacity);
    std::vector<std::int64_t> keys(capacity);
    std::vector<std::int32_t> counts(capacity, 0);
    std::int32_t largest = 0;
    for (std::int64_t bin : bins) {
        std::size_t slot =
            static_cast<std::size_t>((static_cast<std::uint64_t>(bin) * 0x9E3779B97F4A7C15ull) >> shift);
        while (counts[slot] != 0 && keys[slot] != bin) slot = (slot + 1) & mask;
        keys[slot] = bin;
        largest = std::max(largest, ++counts[slot]);
    }
    return largest;
}

// The bins kept around zero for deviations from `mn` to `mx`.
struct KeptBins {
    Layout layout;
    double magnitude;
    std::int64_t keep;
    std::int64_t first;

    // Relative to the first kept bin: negative below, `keep` or more above.
    std::int64_t BinOf(double deviation) const { return layout.BinOf(deviation, magnitude) - first; }
};

// Sets the kept bins' centres and zeroes their counts. A single value (all
// `total` samples alike) makes three bins around it, complete on return, and
// gives nothing to count.
std::optional<KeptBins> KeepBins(HistogramBins& result, double mn, double mx, double total, double binWidth,
                                 std::size_t keepBins) {
    if (mn == mx) {
        result.centres = {-binWidth, 0.0, binWidth};
        result.counts = {0.0, total, 0.0};
        result.maxCount = total;
        return std::nullopt;
    }
    const double a = std::min(std::max(std::fabs(mn), std::fabs(mx)), kMaxMagnitude);
    const Layout layout = MakeLayout(a, binWidth);
    const std::int64_t keep = std::min<std::int64_t>(layout.bins, static_cast<std::int64_t>(keepBins | 1));
    const KeptBins kept{layout, a, keep, (layout.bins - keep) / 2};
    result.counts.assign(static_cast<std::size_t>(keep), 0.0);
    result.centres.resize(static_cast<std::size_t>(keep));
    for (std::int64_t i = 0; i < keep; ++i) {
        result.centres[static_cast<std::size_t>(i)] =
            static_cast<double>(kept.first + i) * binWidth + layout.firstCentre;
    }
    return kept;
}

}  // namespace

HistogramBins BinSamples(const std::vector<double>& samples, double binWidth, std::size_t keepBins) {
    HistogramBins result;
    if (samples.empty()) return result;
    const auto [mn, mx] = std::minmax_element(samples.begin(), samples.end());
    const auto kept = KeepBins(result, *mn, *mx, static_cast<double>(samples.size()), binWidth, keepBins);
    if (!kept) return result;

    std::vector<std::int64_t> outside;
    for (double s : samples) {
        const std::int64_t g = kept->BinOf(s);
        if (g >= 0 && g < kept->keep) {
            result.counts[static_cast<std::size_t>(g)] += 1.0;
        } else {
            (g < 0 ? result.samplesBelow : result.samplesAbove) += 1;
            outside.push_back(g);
        }
    }
    result.maxCount =
        std::max(*std::max_element(result.counts.begin(), result.counts.end()), LargestRepeat(outside));
    return result;
}

HistogramBins BinCounts(const std::map<std::int32_t, std::int32_t>& codes, std::int64_t centre,
                        double binWidth, std::size_t keepBins) {
    HistogramBins result;
    if (codes.empty()) return result;
    // The samples BinSamples would be given: each code minus the centre, in
    // doubles, as the deviation view computes them.
    const double c = static_cast<double>(centre);
    const double mn = static_cast<double>(codes.begin()->first) - c;
    const double mx = static_cast<double>(codes.rbegin()->first) - c;
    const auto kept = KeepBins(result, mn, mx, codes.begin()->second, binWidth, keepBins);
    if (!kept) return result;

    // The bin of a code never falls as the code rises, so the codes of one
    // bin left out follow each other.
    std::int64_t runBin = 0;
    std::int64_t runCount = 0;
    std::int64_t largestOutside = 0;
    for (const auto& [code, n] : codes) {
        const std::int64_t g = kept->BinOf(static_cast<double>(code) - c);
        if (g >= 0 && g < kept->keep) {
            result.counts[static_cast<std::size_t>(g)] += n;
            continue;
        }
        (g < 0 ? result.samplesBelow : result.samplesAbove) += n;
        if (runCount == 0 || g != runBin) {
            runBin = g;
            runCount = 0;
        }
        runCount += n;
        largestOutside = std::max(largestOutside, runCount);
    }
    result.maxCount = std::max(*std::max_element(result.counts.begin(), result.counts.end()),
                               static_cast<double>(largestOutside));
    return result;
}

}  // namespace tz4870
