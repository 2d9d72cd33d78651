#include <gtest/gtest.h>

#include <vector>

#include "acquisition/SampleWindow.h"
#include "report/SampleReport.h"

namespace tz4870 {

namespace {

TEST(SampleReport, DisplayScaleFollowsTheUnits) {
    EXPECT_DOUBLE_EQ(SampleReport::DisplayScale(1008, 4.096, 12, 1.0), 0.001);
    EXPECT_DOUBLE_EQ(SampleReport::DisplayScale(1008, 2.5, 16, 5.0), 12.5 / 65536);
    EXPECT_DOUBLE_EQ(SampleReport::DisplayScale(1010, 4.096, 12, 5.0) * 2048, 500000.0);
    EXPECT_DOUBLE_EQ(SampleReport::DisplayScale(1009, 4.096, 20, 4.0), 1.0);
}

TEST(SampleReport, PlotsAreFedAsTheStatusUpdateFeedsThem) {
    SampleWindow window;
    for (double code : {2047, 2048, 2048, 2049, 2052}) window.AddSample(code);  // mean 2048.8, DC 2049
    const struct {
        std::int32_t units;
        std::optional<std::int32_t> center;
        std::int32_t expectedCenter;
        std::vector<double> bins;
        std::vector<double> counts;
        const char* unitName;
    } cases[] = {
        {1008, std::nullopt, 2049, {-3, -2, -1, 0, 1, 2, 3}, {0, 1, 2, 1, 0, 0, 1}, "Volts"},
        {1010, 2048, 2048, {-4, -3, -2, -1, 0, 1, 2, 3, 4}, {0, 0, 0, 1, 2, 1, 0, 0, 1}, "PPM"},
    };
    for (const auto& c : cases) {
        SampleReportOptions options;
        options.units = c.units;
        options.centerBin = c.center;
        options.windowLength = 5;
        const SampleReport report(window, options);
        const PrintReportInput& input = report.Input();
        EXPECT_EQ(input.centerBin, c.expectedCenter);
        EXPECT_EQ(input.sampleCount, 5);
        EXPECT_EQ(input.linePlot, &report.linePlot);
        EXPECT_EQ(input.histogramPlot, &report.histogramPlot);
        // The trace is the deviation from the DC code, whatever the centre.
        EXPECT_EQ(report.linePlot.yValues, (std::vector<double>{-2, -1, -1, 0, 3}));
        EXPECT_EQ(report.linePlot.windowLength, 5);
        EXPECT_DOUBLE_EQ(report.linePlot.scale, input.displayScale);
        EXPECT_EQ(report.linePlot.volts, c.units == 1008);
        EXPECT_EQ(report.linePlot.yTitle, c.unitName);
        EXPECT_EQ(report.linePlot.xTitle, "Samples");
        EXPECT_EQ(report.histogramPlot.xValues, c.bins);
        EXPECT_EQ(report.histogramPlot.yValues, c.counts);
        EXPECT_EQ(report.histogramPlot.xTitle, "ADC Counts");
        EXPECT_EQ(report.histogramPlot.yTitle, "Samples");
    }
}

}  // namespace

}  // namespace tz4870
