/*
 * Checks how HistogramPlot turns samples into bins, chooses its axis ranges and draws its bars,
 * and how BinSamples limits the bins it keeps. SetData bins the samples and adjusts the count
 * range; Draw then fits the bins to the width, dropping outer ones for good and tallying their
 * samples in countBelow and countAbove. Drawing goes to a RecordingDeviceContext, whose recorded
 * shapes and texts are compared with pixel values worked out by hand. For BinSamples the reference
 * is NaiveCounts, a slow reckoning with every unit bin in memory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/draw/RecordingDeviceContext.h"
#include "plot/HistogramBinning.h"
#include "plot/HistogramPlot.h"

namespace tz4870 {

namespace {

// One row of the binning table: x holds the expected bin centres and y the count in each, in the
// same order. The name becomes part of the test's name.
struct BinCase {
    const char* name;
    double binWidth;
    std::vector<double> samples;
    std::vector<double> x;
    std::vector<double> y;
};

class HistogramBinCases : public ::testing::TestWithParam<BinCase> {};

TEST_P(HistogramBinCases, BinsAroundTheCentre) {
    const BinCase& c = GetParam();
    HistogramPlot plot;
    plot.binWidth = c.binWidth;
    plot.SetData(c.samples);
    EXPECT_EQ(plot.xValues, c.x);
    EXPECT_EQ(plot.yValues, c.y);
    EXPECT_EQ(plot.yMin, 0);
    EXPECT_EQ(plot.yMax, 32);
    EXPECT_TRUE(plot.dirty);
}

// The bins reach equally far to both sides of 0, as far as the largest magnitude: samples from -2
// to 3 give unit bins -3 to 3, the first of them empty.
INSTANTIATE_TEST_SUITE_P(
    Bins, HistogramBinCases,
    ::testing::Values(
        BinCase{"UnitBins", 1, {-2, 0, 0, 1, 3}, {-3, -2, -1, 0, 1, 2, 3}, {0, 1, 0, 2, 1, 0, 1}},
        // Unit bins 0-1, 2-4 and 5-6 merge.
        BinCase{"WidthThree", 3, {-2, 0, 0, 1, 3}, {-3, 0, 3}, {1, 3, 1}},
        // Two wide bins are made three; unit bins 0-1, 2-5 and 6.
        BinCase{"WidthFourMadeOdd", 4, {-2, 0, 0, 1, 3}, {-4, 0, 4}, {1, 3, 1}},
        // The centre code lies just left of the middle of an even-width bin.
        BinCase{"EvenWidth", 2, {-1, 0, 0, 1, 2}, {-2, 0, 2}, {1, 3, 1}},
        BinCase{"OneWideBinBetweenTwoEmpty", 10, {-1, 0, 1}, {-10, 0, 10}, {0, 3, 0}},
        BinCase{"AllEqualStandAtZero", 2, {5, 5, 5}, {-2, 0, 2}, {0, 3, 0}},
        BinCase{"AllZero", 1, {0, 0}, {-1, 0, 1}, {0, 2, 0}}),
    [](const auto& info) { return info.param.name; });

// Identical samples fall into a single bin, so the vector's length is the highest count. One plot
// is used throughout because each range follows from the one before.
TEST(HistogramPlot, CountRangeRisesWhenReachedAndShrinksBelow60Percent) {
    HistogramPlot plot;
    plot.SetData(std::vector<double>(20, 0.0));
    EXPECT_EQ(plot.yMax, 32);
    // A count equal to the top counts as outside.
    plot.SetData(std::vector<double>(32, 0.0));
    // The top becomes 1.3 times the count: 32 * 1.3 = 41.6. Sixty percent of that is 24.96, so 25
    // below leaves the range alone and 24 brings it back to 32.
    EXPECT_DOUBLE_EQ(plot.yMax, 41.6);
    plot.SetData(std::vector<double>(25, 0.0));
    EXPECT_DOUBLE_EQ(plot.yMax, 41.6);
    plot.SetData(std::vector<double>(24, 0.0));
    EXPECT_EQ(plot.yMax, 32);
}

TEST(HistogramPlot, EmptyDataGivesAxesOnly) {
    HistogramPlot plot;
    plot.SetData({1, 2, 3});
    // Emptying a plot that already had bins shows that the old ones are cleared.
    plot.SetData({});
    EXPECT_TRUE(plot.xValues.empty());
    EXPECT_EQ(plot.xMin, -1);
    EXPECT_EQ(plot.xMax, 1);
    EXPECT_EQ(plot.yMin, 0);
    EXPECT_EQ(plot.yMax, 32);
    RecordingDeviceContext dc(400, 300);
    plot.Draw(dc, 400, 300, false);
    EXPECT_TRUE(dc.rectangles.empty());
    EXPECT_FALSE(dc.lines.empty());
}

// A 400 x 300 recording surface: plot area 330 x 265 from (70, 0).
TEST(HistogramPlot, BarsTouchAndStandOnTheBottomEdge) {
    HistogramPlot plot;
    plot.SetData({-2, 0, 0, 1, 3});
    RecordingDeviceContext dc(400, 300);
    plot.Draw(dc, 400, 300, false);
    // The axis runs 1.5 bins past the outermost centres, -3 and 3, which makes it 9 bins wide.
    EXPECT_EQ(plot.xMin, -4.5);
    EXPECT_EQ(plot.xMax, 4.5);
    ASSERT_EQ(dc.rectangles.size(), 7u);
    // 330 / 9 pixels a bin; counts at 265 / 32 pixels each.
    EXPECT_EQ(dc.rectangles[0].rect, (DcRect{106, 265, 143, 265}));
    // The bar at 0 spans -0.5 to 0.5, that is 4 to 5 bins from the left end: 70 + 146.7 and 70 +
    // 183.3, cut to 216 and 253. Its count of 2 is 16.6 pixels high, so the top is 265 - 16.6, cut
    // to 248.
    EXPECT_EQ(dc.rectangles[3].rect, (DcRect{216, 265, 253, 248}));
    EXPECT_EQ(dc.rectangles[6].rect, (DcRect{326, 265, 363, 256}));
    const ColorRef cyan = MakeColorRef(0, 255, 255);
    for (const auto& bar : dc.rectangles) {
        EXPECT_EQ(bar.brush, (DcBrush{DcBrushStyle::Solid, cyan}));
        EXPECT_EQ(bar.pen, (DcPen{DcPenStyle::Solid, cyan}));
    }
    EXPECT_EQ(plot.countBelow, 0);
    EXPECT_EQ(plot.countAbove, 0);
}

TEST(HistogramPlot, PrintedBarsAreHatchedInThePrintColour) {
    HistogramPlot plot;
    plot.SetData({-2, 0, 0, 1, 3});
    RecordingDeviceContext dc(400, 300);
    plot.Draw(dc, 400, 300, true);
    ASSERT_EQ(dc.rectangles.size(), 7u);
    EXPECT_EQ(dc.rectangles[3].brush, (DcBrush{DcBrushStyle::ForwardDiagonal, MakeColorRef(0, 32, 96)}));
    EXPECT_EQ(dc.rectangles[3].pen.color, MakeColorRef(0, 32, 96));
}

TEST(HistogramPlot, BinsBeyondTheWidthAreDroppedAndCountedInRed) {
    HistogramPlot plot;
    std::vector<double> samples;
    for (int s = -200; s <= 200; ++s) samples.push_back(s);
    // A second -200 evens out the two sides: 301 bins must go, 150 on the left and 151 on the
    // right, and each side then holds 151 samples.
    samples.push_back(-200);
    plot.SetData(samples);
    ASSERT_EQ(plot.xValues.size(), 401u);
    // Width 470 leaves an area 400 wide: room for 100 bins.
    RecordingDeviceContext dc(470, 300);
    plot.Draw(dc, 470, 300, false);
    ASSERT_EQ(plot.xValues.size(), 100u);
    EXPECT_EQ(plot.xValues.front(), -50);
    EXPECT_EQ(plot.xValues.back(), 49);
    EXPECT_EQ(plot.xMin, -51.5);
    EXPECT_EQ(plot.xMax, 50.5);
    EXPECT_EQ(plot.countBelow, 151);
    EXPECT_EQ(plot.countAbove, 151);
    EXPECT_EQ(dc.rectangles.size(), 100u);

    const auto& texts = dc.texts;
    ASSERT_GE(texts.size(), 2u);
    const auto& below = texts[texts.size() - 2];
    const auto& above = texts.back();
    const ColorRef red = MakeColorRef(200, 0, 0);
    EXPECT_EQ(below.text, "151");
    EXPECT_EQ(below.at, (DcPoint{75, 132}));
    EXPECT_EQ(below.textColor, red);
    EXPECT_EQ(below.font, (DcFont{100, "Lucida Sans Unicode", false}));
    // The 10-point font is 13 pixels high here: characters 7 wide.
    EXPECT_EQ(above.text, "151");
    // The text ends 5 pixels inside the right edge of the area: three characters of 7 are 21 wide,
    // and 70 is the left margin.
    EXPECT_EQ(above.at, (DcPoint{400 - 21 - 5 + 70, 132}));
    EXPECT_EQ(above.textColor, red);

    // The first draw cut the bins down to those that fit, so a second draw without new data drops
    // nothing. The tallies return to 0 and no red numbers follow the axis labels.
    RecordingDeviceContext again(470, 300);
    plot.Draw(again, 470, 300, false);
    EXPECT_EQ(plot.countBelow, 0);
    EXPECT_EQ(plot.countAbove, 0);
    EXPECT_EQ(again.rectangles.size(), 100u);
    EXPECT_EQ(again.texts.back().text, dc.texts[dc.texts.size() - 3].text);
}

TEST(HistogramPlot, TooNarrowAreaDropsEveryBin) {
    HistogramPlot plot;
    plot.SetData({-1, 0, 0, 1});
    // The area is set by hand and DrawAxes called directly, so the fitting of the bins is tested
    // at a width of 3 pixels without a whole Draw.
    plot.leftMargin = 0;
    plot.areaWidth = 3;
    RecordingDeviceContext dc(400, 300);
    plot.DrawAxes(dc, false);
    EXPECT_TRUE(plot.xValues.empty());
    EXPECT_EQ(plot.countBelow + plot.countAbove, 4);
}

// The binning as it reads step by step, with every unit bin in memory.
std::vector<double> NaiveCounts(const std::vector<double>& samples, double binWidth) {
    double mn = samples[0];
    double mx = samples[0];
    for (double s : samples) {
        mn = std::min(mn, s);
        mx = std::max(mx, s);
    }
    // Equal samples are put in the middle of three bins whatever their value, so {5, 5, 5} stands
    // at 0.
    if (mn == mx) return {0, static_cast<double>(samples.size()), 0};
    const double a = std::max(std::fabs(mn), std::fabs(mx));
    const long k = static_cast<long>(a);
    const long nb = 2 * k + 1;
    std::vector<double> unit(static_cast<std::size_t>(nb), 0.0);
    // Adding the largest magnitude moves the range -a..a to indexes 0..2a, with 0 at the middle
    // index k. The samples must be whole numbers for this.
    for (double s : samples) unit[static_cast<std::size_t>(s + a)] += 1;
    if (binWidth <= 1) return unit;
    const long w = static_cast<long>(binWidth);
    long nb2 = static_cast<long>(std::ceil(nb / binWidth));
    // An odd number of bins is needed for one of them to stand at 0.
    if (nb2 % 2 == 0) ++nb2;
    long off = 0;
    if (w <= nb + 1) {
        // (nb - w + 1) / 2 is the first unit bin of the central wide bin, and r is what is left
        // over for a partial bin at the left end. For nb = 7 and w = 3, r is 2 and off is 1, so
        // units 0-1 fill the first bin and 2-4 the central one.
        const long r = ((nb - w + 1) / 2) % w;
        off = r > 0 ? w - r : 0;
    }
    std::vector<double> wide(static_cast<std::size_t>(nb2), 0.0);
    for (long i = 0; i < nb; ++i)
        wide[static_cast<std::size_t>((i + off) / w)] += unit[static_cast<std::size_t>(i)];
    // A single wide bin has taken every sample; it gets an empty neighbour on each side.
    if (nb2 == 1) return {0, wide[0], 0};
    return wide;
}

TEST(BinSamples, MatchesTheBinByBinReckoningAndCountsWhatItLeavesOut) {
    std::mt19937 random(4870);
    for (int round = 0; round < 300; ++round) {
        const int spread = std::uniform_int_distribution<int>(1, 3000)(random);
        const int shift = std::uniform_int_distribution<int>(-spread, spread)(random);
        const double binWidth = std::uniform_int_distribution<int>(1, 40)(random);
        // The lowest bit makes keep odd. The full number of bins is odd too, so the same number is
        // left out on both sides.
        const std::size_t keep = std::uniform_int_distribution<std::size_t>(3, 400)(random) | 1;
        std::vector<double> samples(std::uniform_int_distribution<int>(1, 500)(random));
        std::uniform_int_distribution<int> code(-spread, spread);
        // The shift moves the cluster of samples off zero, so the tallies below and above can
        // differ and a mix-up of the two sides would show.
        for (double& s : samples) s = std::clamp(code(random) / 4 + shift, -spread, spread);

        const std::vector<double> all = NaiveCounts(samples, binWidth);
        const HistogramBins bins = BinSamples(samples, binWidth, keep);
        const std::size_t kept = std::min(all.size(), keep);
        const std::size_t first = (all.size() - kept) / 2;
        ASSERT_EQ(bins.counts.size(), kept) << round;
        EXPECT_EQ(bins.counts, std::vector<double>(all.begin() + first, all.begin() + first + kept)) << round;
        double below = 0;
        double above = 0;
        for (std::size_t i = 0; i < first; ++i) below += all[i];
        for (std::size_t i = first + kept; i < all.size(); ++i) above += all[i];
        EXPECT_EQ(bins.samplesBelow, below) << round;
        EXPECT_EQ(bins.samplesAbove, above) << round;
        // The highest count is taken over all bins, including those left out.
        EXPECT_EQ(bins.maxCount, *std::max_element(all.begin(), all.end())) << round;
        // The middle bin of all stands at 0, the others binWidth apart.
        for (std::size_t i = 0; i < kept; ++i) {
            // With 7 bins of which 3 are kept, first is 2 and the middle index 3, so the kept bins
            // stand at -1, 0 and 1 times the width.
            const double fromMiddle = static_cast<double>(first + i) - static_cast<double>(all.size() / 2);
            ASSERT_EQ(bins.centres[i], fromMiddle * binWidth) << round << " bin " << i;
        }
    }
}

TEST(HistogramPlot, WideSpreadDrawsAsIfEveryBinHadBeenKept) {
    // Codes far apart: far more unit bins than SetData keeps.
    std::vector<double> samples;
    for (int i = -300; i <= 300; ++i) samples.push_back(i * 97.0);
    samples.push_back(0);
    HistogramPlot plot;
    plot.SetData(samples);
    EXPECT_EQ(plot.xValues.size(), HistogramPlot::kKeptBins);
    RecordingDeviceContext dc(470, 300);
    plot.Draw(dc, 470, 300, false);
    EXPECT_EQ(plot.xValues.front(), -50);
    EXPECT_EQ(plot.xValues.back(), 49);
    // Only the two samples at 0 lie within the bins drawn, as the next codes are 97 away. The 300
    // on each side must be counted whether SetData or Draw left them out.
    EXPECT_EQ(plot.countBelow, 300);
    EXPECT_EQ(plot.countAbove, 300);
    EXPECT_EQ(plot.yMax, 32);
}

}  // namespace

}  // namespace tz4870
