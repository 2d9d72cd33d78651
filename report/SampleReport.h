#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "report/PrintReport.h"
#include "plot/Color.h"
#include "plot/HistogramPlot.h"
#include "plot/LinePlot.h"

namespace tz4870 {

class SampleWindow;

// What the main window would show for a set of samples, for printing them
// without a window (tz4870-cli report).
struct SampleReportOptions {
    std::wstring partName = L"NoDevice";
    DisplayUnits units = DisplayUnits::Volts;
    double refVoltage = 4.096;
    std::int32_t resolutionBits = 12;
    double spanFactor = 1.0;
    std::int32_t binWidth = 1;
    // A fixed histogram centre; without one the histogram centres on the DC
    // code, as it does while "Fix Center Bin" is clear.
    std::optional<std::int32_t> centerBin;
    bool showLinePlot = true;
    bool showHistogram = true;
    // Samples across the line plot ("# Samps Displayed").
    std::int32_t windowLength = 1000;
    Color backColor{0, 0, 0};
    Color axesColor{128, 128, 128};
    Color plotColor{0, 255, 255};
    Color printColor{0, 32, 96};
};

// The two plots fed from a sample window the way each status update feeds
// them (the line plot with the deviation from DC, the histogram around its
// centre), and the page input that goes with them.
class SampleReport {
  public:
    SampleReport(const SampleWindow& window, const SampleReportOptions& options);
    SampleReport(const SampleReport&) = delete;
    SampleReport& operator=(const SampleReport&) = delete;

    // Points to this report's plots.
    const PrintReportInput& Input() const { return input; }

    LinePlot linePlot;
    HistogramPlot histogramPlot;

  private:
    PrintReportInput input;
};

}  // namespace tz4870
