/*
 * Checks how SampleReport turns a sample window and options into two filled plots and the input
 * for the printed page. The same five samples are used with an automatic and a fixed centre bin,
 * to show which values follow the centre and which do not.
 */
#include <gtest/gtest.h>

#include <vector>

#include "acquisition/SampleWindow.h"
#include "report/SampleReport.h"

namespace tz4870 {

namespace {

TEST(SampleReport, PlotsAreFedAsTheStatusUpdateFeedsThem) {
    SampleWindow window;
    for (double code : {2047, 2048, 2048, 2049, 2052}) window.AddSample(code);  // mean 2048.8, DC 2049
    // The bins reach equally far to both sides, out to the farthest sample. Around 2049 the
    // offsets are -2, -1, -1, 0 and 3, so they run from -3 to 3; around 2048 the farthest is 4, so
    // they run from -4 to 4.
    const struct {
        DisplayUnits units;
        std::optional<std::int32_t> center;
        std::int32_t expectedCenter;
        std::vector<double> bins;
        std::vector<double> counts;
        const char* unitName;
    } cases[] = {
        {DisplayUnits::Volts, std::nullopt, 2049, {-3, -2, -1, 0, 1, 2, 3}, {0, 1, 2, 1, 0, 0, 1}, "Volts"},
        {DisplayUnits::Ppm, 2048, 2048, {-4, -3, -2, -1, 0, 1, 2, 3, 4}, {0, 0, 0, 1, 2, 1, 0, 0, 1}, "PPM"},
    };
    for (const auto& c : cases) {
        SampleReportOptions options;
        options.units = c.units;
        // Without a value the centre follows the rounded mean, 2049.
        options.centerBin = c.center;
        options.windowLength = 5;
        const SampleReport report(window, options);
        const PrintReportInput& input = report.Input();
        EXPECT_EQ(input.centerBin, c.expectedCenter);
        EXPECT_EQ(input.sampleCount, 5);
        // The input refers to the report's own plots, so it must not be used after the report is
        // gone.
        EXPECT_EQ(input.linePlot, &report.linePlot);
        EXPECT_EQ(input.histogramPlot, &report.histogramPlot);
        // The trace is the deviation from the DC code, whatever the centre.
        EXPECT_EQ(report.linePlot.yValues, (std::vector<double>{-2, -1, -1, 0, 3}));
        EXPECT_EQ(report.linePlot.windowLength, 5);
        EXPECT_DOUBLE_EQ(report.linePlot.scale, input.displayScale);
        EXPECT_EQ(report.linePlot.volts, c.units == DisplayUnits::Volts);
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
