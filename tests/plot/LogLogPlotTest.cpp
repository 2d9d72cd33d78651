#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "platform/draw/RecordingDeviceContext.h"
#include "plot/LogLogPlot.h"
#include "plot/XYPlot.h"

namespace tz4870 {

namespace {

// The bars follow their points through the points left out, and the value
// axis spans them, so that a wide interval at the last tau is not cut off.
TEST(LogLogPlot, KeepsEachBarWithItsPointAndSpansTheBars) {
    const LinePlot plot = LogLogPlot({{0.001, 10}, {0.002, 0}, {0.004, 5}, {0.008, 2}}, "Tau (s)",
                                     "ADEV (codes)", {{9, 11}, {1, 2}, {4, 6}, {0.05, 200}});
    ASSERT_EQ(plot.yValues.size(), 3u);
    ASSERT_EQ(plot.yBounds.size(), 3u);
    EXPECT_DOUBLE_EQ(plot.yBounds[0].first, std::log10(9.0));
    EXPECT_DOUBLE_EQ(plot.yBounds[1].second, std::log10(6.0));
    EXPECT_DOUBLE_EQ(plot.yBounds[2].first, std::log10(0.05));
    EXPECT_EQ(plot.yMin, -2);
    EXPECT_EQ(plot.yMax, 3);
}

TEST(LogLogPlot, LeavesOutABarWithAnEndAtZeroAndDrawsNoneWithoutBounds) {
    const LinePlot withBars = LogLogPlot({{1, 10}, {2, 5}}, "x", "y", {{0, 20}, {4, 6}});
    ASSERT_EQ(withBars.yBounds.size(), 2u);
    EXPECT_TRUE(std::isnan(withBars.yBounds[0].first));
    EXPECT_EQ(withBars.yMin, 0);
    EXPECT_EQ(withBars.yMax, 1);
    EXPECT_TRUE(LogLogPlot({{1, 10}, {2, 5}}, "x", "y").yBounds.empty());
}

std::vector<RecordingDeviceContext::TextCall> Labels(LinePlot plot, std::int32_t width, std::int32_t height) {
    RecordingDeviceContext dc(width, height);
    plot.Draw(dc, width, height, false);
    std::vector<RecordingDeviceContext::TextCall> labels;
    for (const auto& text : dc.texts) {
        if (text.text != plot.xTitle && text.text != plot.yTitle) labels.push_back(text);
    }
    return labels;
}

// A record without sample times has no spectrum: the plot keeps its titles
// and axes and invents no decades for them.
TEST(LogLogPlot, AnEmptyPlotHasNoTickLabels) {
    EXPECT_TRUE(Labels(LogLogPlot({}, "Frequency (Hz)", "ASD (codes/rtHz)"), 300, 300).empty());
    EXPECT_TRUE(Labels(XYPlot({}, "Frequency (Hz)", "Level (dBc)"), 300, 300).empty()) << "nor a linear one";
}

// Every decade from 1 mHz to 1 kHz carries its label, each centred on its
// tick: the middle of "1" stands on the grid line of 1 Hz.
TEST(LogLogPlot, EveryDecadeIsLabelledCentredOnItsTick) {
    LinePlot plot = LogLogPlot({{0.001, 1e-3}, {1000, 1e3}}, "Frequency (Hz)", "ASD (codes/rtHz)");
    const auto labels = Labels(plot, 400, 300);
    std::vector<std::string> x;
    std::vector<std::string> y;
    RecordingDeviceContext dc(400, 300);
    plot.Draw(dc, 400, 300, false);
    for (const auto& label : labels) {
        (label.at.y > plot.areaHeight ? x : y).push_back(label.text);
    }
    const std::vector<std::string> decades{"1m", "10m", "100m", "1", "10", "100", "1k"};
    EXPECT_EQ(x, decades);
    EXPECT_EQ(std::vector<std::string>(y.begin(), y.end()), decades);
    for (const auto& label : labels) {
        if (label.at.y <= plot.areaHeight || label.text != "1") continue;
        // The 1 Hz grid line: half way along the six decades.
        const double tick = plot.leftMargin + plot.areaWidth / 2;
        const double middle = label.at.x + dc.TextExtent("1").cx / 2.0;
        EXPECT_NEAR(middle, tick, 1.0);
    }
}

// An INL within +/-0.8 LSB on a plot as short as the linearity panel's at
// the window's first size: the value axis reaches out to -1 and 1, so that
// it reads against three labels, and its title stands whole beside it.
TEST(XYPlot, AShortPlotReadsAgainstTwoLabelsAndShowsItsWholeTitle) {
    LinePlot plot = XYPlot({{1, -0.8}, {2000, 0.3}, {4094, 0.73}}, "Code", "INL (LSB)");
    RecordingDeviceContext dc(340, 110);
    plot.Draw(dc, 340, 110, false);
    std::vector<std::string> values;
    for (const auto& text : dc.texts) {
        if (text.text == plot.yTitle) {
            const std::int32_t length = dc.TextExtent(text.text).cx;
            EXPECT_GE(text.at.y - length, 0) << "the title's top";
            EXPECT_LE(text.at.y, plot.areaHeight) << "the title's foot";
        } else if (text.at.y < plot.areaHeight && text.at.x < plot.leftMargin) {
            values.push_back(text.text);
        }
    }
    EXPECT_EQ(values, (std::vector<std::string>{"-1", "0", "1"}));
}

}  // namespace

}  // namespace tz4870
