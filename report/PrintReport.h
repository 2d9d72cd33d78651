#pragma once

#include <cstdint>
#include <string>

#include "display/DisplayUnits.h"
#include "report/PrintLayout.h"

namespace tz4870 {

class DeviceContext;
class Plot;
class SampleWindow;

// Everything the printed page shows, gathered before it is drawn so that the
// page itself knows no window: the main window fills it from its members and
// the report command from a data file.
struct PrintReportInput {
    std::wstring partName = L"NoDevice";
    // The display units and the display units per code that go with them.
    DisplayUnits units = DisplayUnits::Volts;
    double displayScale = 1.0;
    double refVoltage = 4.096;
    // Statistics of the sample window, in codes.
    double mean = 0.0;
    double rmsNoise = 0.0;
    std::int32_t sampleCount = 0;
    std::int32_t rmsCount = 64;
    std::int32_t binWidth = 1;
    std::int32_t centerBin = 0;
    bool showLinePlot = true;
    bool showHistogram = true;
    // The plots as they are shown; each is drawn in its print mode when its
    // switch is on. Not owned. Drawing changes what every draw changes (the
    // plot's last size, and the histogram's trimmed bins).
    Plot* linePlot = nullptr;
    Plot* histogramPlot = nullptr;

    // Mean, RMS noise, sample count and RMS count of the window, each read
    // under the session's lock while a worker may still be adding.
    void ReadStatistics(const SampleWindow& window);
};

// Draws the page: the part name as the title with the two summary lines
// beside it, centred at the top, and the shown plots below it. The surface's
// viewport origin is left as it was found.
void DrawPrintReport(DeviceContext& dc, const PageMetrics& page, const PrintReportInput& input);

// The two summary lines exactly as the page prints them.
std::string PrintDcLine(const PrintReportInput& input);
std::string PrintSamplesLine(const PrintReportInput& input);

}  // namespace tz4870
