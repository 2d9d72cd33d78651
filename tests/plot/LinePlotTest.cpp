#include <gtest/gtest.h>

#include <limits>

#include "platform/draw/RecordingDeviceContext.h"
#include "plot/LinePlot.h"
#include "plot/MapCoords.h"

namespace tz4870 {

namespace {

struct Step {
    std::vector<double> samples;
    double yMin;
    double yMax;
};

struct RangeCase {
    const char* name;
    bool fullscale;
    std::vector<Step> steps;
};

class LinePlotRange : public ::testing::TestWithParam<RangeCase> {};

// Each step feeds the same plot, so the range carries over between steps.
TEST_P(LinePlotRange, FollowsTheDataWithHysteresis) {
    LinePlot plot;
    plot.fullscale = GetParam().fullscale;
    int step = 0;
    for (const Step& s : GetParam().steps) {
        plot.SetData(s.samples);
        EXPECT_DOUBLE_EQ(plot.yMin, s.yMin) << "step " << step;
        EXPECT_DOUBLE_EQ(plot.yMax, s.yMax) << "step " << step;
        ++step;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, LinePlotRange,
    ::testing::Values(
        RangeCase{"FirstDataNeverNarrowerThan16", false, {{{-5, 7}, -16, 16}}},
        // Grows at once to 1.3 x 20; shrinks only below 60 %: 15 < 15.6.
        RangeCase{"GrowsThenShrinks", false, {{{3, 20}, -26, 26}, {{-15, 15}, -19.5, 19.5}}},
        RangeCase{"StaysWhileAbove60Percent", false, {{{-5, 7}, -16, 16}, {{-10, 10}, -16, 16}}},
        RangeCase{"ShrinksNotBelow16", false, {{{-16, 2}, -20.8, 20.8}, {{-10, 10}, -16, 16}}},
        RangeCase{"ReachingTheTopIsInside", false, {{{0, 20}, -26, 26}, {{-26, 0}, -26, 26}}},
        RangeCase{"AllZeroGivesTheDefault", false, {{{40}, -52, 52}, {{0, 0, 0}, -16, 16}}},
        RangeCase{"EmptyGivesTheDefault", true, {{{2040, 2050}, 0, 2665}, {{}, 0, 32}}},
        RangeCase{"FullscaleMidCodes", true, {{{2040, 2050, 2045}, 0, 2665}, {{2040, 2060}, 0, 2665}}},
        // The lower margin comes from the largest sample: -100 - 0.3 x 50.
        RangeCase{"FullscaleNegative", true, {{{-100, 50}, -115, 65}}},
        RangeCase{"FullscaleNegativeKeepsItsFloor", true, {{{-100, 50}, -115, 65}, {{-110, 50}, -115, 65}}},
        RangeCase{"FullscaleSmallCodes", true, {{{1, 2, 3}, 0, 32}}}),
    [](const auto& info) { return info.param.name; });

TEST(LinePlot, SampleNumbersAndRangeOfX) {
    LinePlot plot;
    plot.windowLength = 500;
    plot.SetData({4, 5, 6});
    EXPECT_EQ(plot.xValues, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(plot.yValues, (std::vector<double>{4, 5, 6}));
    EXPECT_EQ(plot.xMin, 0);
    EXPECT_EQ(plot.xMax, 500);
    EXPECT_TRUE(plot.dirty);
    plot.SetData({});
    EXPECT_TRUE(plot.xValues.empty());
    EXPECT_TRUE(plot.yValues.empty());
}

// A 400 x 300 recording surface: plot area 330 x 265 from (70, 0).
class LinePlotDraw : public ::testing::Test {
  protected:
    LinePlotDraw() { plot.windowLength = 10; }

    LinePlot plot;
    RecordingDeviceContext dc{400, 300};
};

TEST_F(LinePlotDraw, TraceIsOnePolylineInThePlotColour) {
    plot.SetData({0, 8, -8});
    plot.Draw(dc, 400, 300, false);
    ASSERT_EQ(dc.polylines.size(), 1u);
    // Sample i at 33 i from the left edge; y from -16 to 16 over 265 pixels.
    EXPECT_EQ(dc.polylines[0].points, (std::vector<DcPoint>{{103, 132}, {136, 66}, {169, 198}}));
    EXPECT_EQ(dc.polylines[0].pen, (DcPen{DcPenStyle::Solid, plot.plotColor.value}));
    EXPECT_TRUE(dc.pixels.empty());
}

TEST_F(LinePlotDraw, PrintedTraceUsesThePrintColour) {
    plot.SetData({0, 8, -8});
    plot.Draw(dc, 400, 300, true);
    ASSERT_EQ(dc.polylines.size(), 1u);
    EXPECT_EQ(dc.polylines[0].pen.color, MakeColorRef(0, 32, 96));
}

TEST_F(LinePlotDraw, PointsModeSetsOnePixelPerSampleAndNoLine) {
    plot.drawPoints = true;
    plot.SetData({0, 8, -8});
    plot.Draw(dc, 400, 300, false);
    EXPECT_TRUE(dc.polylines.empty());
    const ColorRef c = plot.plotColor.value;
    EXPECT_EQ(dc.pixels, (std::vector<RecordingDeviceContext::PixelCall>{
                             {{103, 132}, c}, {{136, 66}, c}, {{169, 198}, c}}));
}

TEST_F(LinePlotDraw, PointsModeSetsEachPixelOnceAndSkipsWhatTheClipHides) {
    plot.drawPoints = true;
    plot.windowLength = 1000;
    std::vector<double> samples(1200, 0.0);
    samples[1] = 3;
    plot.SetData(samples);
    plot.Draw(dc, 400, 300, false);
    // One pixel per column from 70 to 400 on the zero line plus the raised
    // sample; the samples beyond x 400 are clipped.
    EXPECT_EQ(dc.pixels.size(), 331u + 1u);
    for (const auto& pixel : dc.pixels) {
        EXPECT_GE(pixel.at.x, 69);
        EXPECT_LE(pixel.at.x, 400);
    }
}

TEST_F(LinePlotDraw, NewestSampleIsRightmostAndThoseBeyondTheWindowLieOutside) {
    plot.SetData({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    plot.Draw(dc, 400, 300, false);
    const std::vector<DcPoint> points = MapCoords::ToPoints(plot.xMapped, plot.yMapped);
    ASSERT_EQ(points.size(), 12u);
    EXPECT_EQ(points[9].x, 400);
    EXPECT_GT(points[11].x, dc.clips[0].right);
    // The trace runs through the samples in order up to the newest in the
    // window; the lines beyond the clip, which would paint nothing, are not
    // drawn.
    ASSERT_EQ(dc.polylines.size(), 1u);
    EXPECT_EQ(dc.polylines[0].points, std::vector<DcPoint>(points.begin(), points.begin() + 10));
}

// Bars in the trace's colour from low to high with a cap across each end;
// a point without bounds gets none.
TEST_F(LinePlotDraw, ErrorBarsRunFromLowToHighWithCaps) {
    const double none = std::numeric_limits<double>::quiet_NaN();
    for (const bool printing : {false, true}) {
        RecordingDeviceContext surface{400, 300};
        plot.SetData({0, 8, -8});
        plot.yBounds = {{-4, 4}, {none, none}, {-10, -6}};
        plot.Draw(surface, 400, 300, printing);
        const ColorRef color = printing ? plot.printColor.value : plot.plotColor.value;
        std::vector<RecordingDeviceContext::LineCall> bars;
        for (const auto& line : surface.lines) {
            if (line.pen.color == color) bars.push_back(line);
        }
        const DcPen pen{DcPenStyle::Solid, color};
        // y from -16 to 16 over 265 pixels: -4 at 165, 4 at 99, -10 at 215,
        // -6 at 182; each line runs one past the pixel it must paint.
        EXPECT_EQ(bars, (std::vector<RecordingDeviceContext::LineCall>{{{103, 165}, {103, 98}, pen},
                                                                       {{100, 165}, {107, 165}, pen},
                                                                       {{100, 99}, {107, 99}, pen},
                                                                       {{169, 215}, {169, 181}, pen},
                                                                       {{166, 215}, {173, 215}, pen},
                                                                       {{166, 182}, {173, 182}, pen}}))
            << (printing ? "printing" : "screen");
    }
}

}  // namespace

}  // namespace tz4870
