#include "report/SampleReport.h"

#include "acquisition/SampleWindow.h"
#include "report/PrintTexts.h"

namespace tz4870 {

namespace {

constexpr std::int32_t kUnitsVolts = 1008;
constexpr std::int32_t kUnitsPpm = 1010;

}  // namespace

double SampleReport::DisplayScale(std::int32_t units, double refVoltage, std::int32_t resolutionBits,
                                  double spanFactor) {
    const double codes = static_cast<double>(std::int64_t{1} << resolutionBits);
    if (units == kUnitsVolts) return refVoltage / codes * spanFactor;
    if (units == kUnitsPpm) return 1000000.0 / codes;
    return 1.0;
}

const char* SampleReport::UnitName(std::int32_t units) {
    if (units == kUnitsVolts) return "Volts";
    if (units == kUnitsPpm) return "PPM";
    return "ADC Counts";
}

SampleReport::SampleReport(const SampleWindow& window, const SampleReportOptions& options) {
    input.partName = options.partName;
    input.units = options.units;
    input.displayScale =
        DisplayScale(options.units, options.refVoltage, options.resolutionBits, options.spanFactor);
    input.refVoltage = options.refVoltage;
    input.ReadStatistics(window);
    input.binWidth = options.binWidth;
    const std::int32_t dcCode = RoundDcCode(input.mean);
    input.centerBin = options.centerBin.value_or(dcCode);
    input.showLinePlot = options.showLinePlot;
    input.showHistogram = options.showHistogram;
    input.linePlot = &linePlot;
    input.histogramPlot = &histogramPlot;

    for (Plot* plot : {static_cast<Plot*>(&linePlot), static_cast<Plot*>(&histogramPlot)}) {
        plot->backColor = options.backColor;
        plot->axesColor = options.axesColor;
        plot->plotColor = options.plotColor;
        plot->printColor = options.printColor;
    }
    const std::vector<double> samples = window.CopySamples();
    linePlot.xTitle = "Samples";
    linePlot.yTitle = UnitName(options.units);
    linePlot.windowLength = options.windowLength;
    linePlot.scale = input.displayScale;
    linePlot.volts = options.units == kUnitsVolts;
    linePlot.SetData(SubtractDc(samples, dcCode));
    histogramPlot.xTitle = "ADC Counts";
    histogramPlot.yTitle = "Samples";
    histogramPlot.binWidth = options.binWidth;
    histogramPlot.SetData(SubtractDc(samples, input.centerBin));
}

}  // namespace tz4870
