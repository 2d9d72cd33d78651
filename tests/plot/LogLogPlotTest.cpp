#include <gtest/gtest.h>

#include <cmath>

#include "plot/LogLogPlot.h"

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

}  // namespace

}  // namespace tz4870
