/*
 * Feeds one sliding window of integer codes down two routes, as a value-to-count map plus a centre
 * and as a list of doubles with the centre already subtracted, and expects equal results. The
 * first test compares the bins directly over a grid of spreads, window sizes, centres, widths and
 * bin limits. The second keeps two plots alive through 40 updates and compares what they draw.
 * Fixed seeds make a failing case repeat.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <vector>

#include "platform/draw/RecordingDeviceContext.h"
#include "plot/HistogramBinning.h"
#include "plot/HistogramPlot.h"

namespace tz4870 {

// The histogram binned from the codes counted by value must equal, member
// for member, the histogram binned from a copy of every sample.
namespace {

class Lcg {
  public:
    explicit Lcg(std::uint32_t seed) : state(seed) {}
    std::int32_t Between(std::int32_t lo, std::int32_t hi) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // Widened before subtracting because the full int32 range has a span of 4294967296, which
        // no 32-bit type holds. Needs lo <= hi, since hi == lo - 1 would give a modulus of zero.
        const auto span = static_cast<std::uint64_t>(std::int64_t{hi} - lo + 1);
        // The low bits of a power-of-two generator repeat quickly, so they are dropped; the 47
        // bits left still cover the widest span.
        return static_cast<std::int32_t>(lo + static_cast<std::int64_t>((state >> 17) % span));
    }

  private:
    std::uint64_t state;
};

std::vector<double> Deviations(const std::deque<std::int32_t>& window, std::int64_t centre) {
    std::vector<double> samples;
    for (std::int32_t code : window)
        samples.push_back(static_cast<double>(code) - static_cast<double>(centre));
    return samples;
}

// Loses the order of the window but keeps multiplicity: {7, 9, 7} becomes {7: 2, 9: 1}.
std::map<std::int32_t, std::int32_t> Tally(const std::deque<std::int32_t>& window) {
    std::map<std::int32_t, std::int32_t> codes;
    for (std::int32_t code : window) ++codes[code];
    return codes;
}

void ExpectSameBins(const HistogramBins& a, const HistogramBins& b) {
    EXPECT_EQ(a.centres, b.centres);
    EXPECT_EQ(a.counts, b.counts);
    EXPECT_EQ(a.maxCount, b.maxCount);
    EXPECT_EQ(a.samplesBelow, b.samplesBelow);
    EXPECT_EQ(a.samplesAbove, b.samplesAbove);
}

TEST(BinCounts, EqualsBinSamplesOfTheDeviations) {
    struct Spread {
        std::int32_t lo;
        std::int32_t hi;
    };
    const Spread spreads[] = {
        {2040, 2056}, {0, 0},
        {-3, 4},      {-500000, 500000},
        {0, 1 << 20}, {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()},
        {7, 9}};
    const double widths[] = {1, 2, 3, 4, 7, 100, 1e6, 1e17};
    const std::size_t keeps[] = {1, 3, 4, 101, HistogramPlot::kKeptBins};
    Lcg random(4870);
    for (const Spread& spread : spreads) {
        for (const int size : {1, 2, 5, 300}) {
            std::deque<std::int32_t> window;
            // Seven more codes than fit are pushed, so the oldest seven leave and exactly `size`
            // remain.
            for (int i = 0; i < size + 7; ++i) {
                window.push_back(random.Between(spread.lo, spread.hi));
                if (static_cast<int>(window.size()) > size) window.pop_front();
            }
            const std::map<std::int32_t, std::int32_t> counts = Tally(window);
            // The element halfway along the window, not the median; the window holds at least one
            // code here.
            const std::int64_t middle = window[window.size() / 2];
            // The third centre lies below every code, so all deviations are at least 10; 64-bit
            // arithmetic keeps it from overflowing at the int32 minimum.
            for (const std::int64_t centre :
                 {middle, middle + 3, std::int64_t{spread.lo} - 10, std::int64_t{0}}) {
                for (const double width : widths) {
                    for (const std::size_t keep : keeps) {
                        SCOPED_TRACE(testing::Message()
                                     << "codes " << spread.lo << ".." << spread.hi << " size " << size
                                     << " centre " << centre << " width " << width << " keep " << keep);
                        ExpectSameBins(BinCounts(counts, centre, width, keep),
                                       BinSamples(Deviations(window, centre), width, keep));
                    }
                }
            }
        }
    }
    EXPECT_TRUE(BinCounts({}, 0, 1.0, 3).counts.empty());
}

TEST(BinCounts, HistogramPlotFromCountsDrawsWhatItDrawsFromSamples) {
    HistogramPlot fromSamples;
    HistogramPlot fromCounts;
    std::deque<std::int32_t> window;
    Lcg random(9);
    for (int tick = 0; tick < 40; ++tick) {
        // A spread that widens and narrows, so that the y range moves.
        const std::int32_t spread = tick < 20 ? 2 + tick * 40 : 3;
        for (int i = 0; i < 150; ++i) {
            // Wide codes outlast the narrowing at tick 20: at 150 codes a tick, the 2000-code
            // window holds only narrow ones from tick 33 on.
            window.push_back(30000 + random.Between(-spread, spread));
            if (window.size() > 2000) window.pop_front();
        }
        const std::int64_t centre = 30000 + tick % 3;
        // Width cycles through 1 to 4 and centre through three values, so a pairing recurs every
        // 12 ticks.
        fromSamples.binWidth = fromCounts.binWidth = 1 + tick % 4;
        fromSamples.SetData(Deviations(window, centre));
        fromCounts.SetCounts(Tally(window), centre);
        RecordingDeviceContext a(600, 300);
        RecordingDeviceContext b(600, 300);
        fromSamples.Draw(a, 600, 300, false);
        fromCounts.Draw(b, 600, 300, false);
        ASSERT_EQ(a.rectangles, b.rectangles) << tick;
        ASSERT_EQ(a.lines, b.lines) << tick;
        ASSERT_EQ(fromSamples.yMax, fromCounts.yMax) << tick;
        ASSERT_EQ(fromSamples.countBelow, fromCounts.countBelow) << tick;
        ASSERT_EQ(fromSamples.countAbove, fromCounts.countAbove) << tick;
    }
    // Emptied after use, so both plots must also agree on the ranges they end with when no data is
    // left.
    fromSamples.SetData({});
    fromCounts.SetCounts({}, 0);
    EXPECT_EQ(fromSamples.yMax, fromCounts.yMax);
    EXPECT_EQ(fromSamples.xMax, fromCounts.xMax);
}

}  // namespace

}  // namespace tz4870
