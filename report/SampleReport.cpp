/*
 * Builds the page input and both plots from one sample window, all in the constructor. The
 * statistics are read first, because the DC code comes from the mean and the histogram centre may
 * come from the DC code, and the plots get their codes relative to these two. The input points at
 * plots held in the same object, so it must not outlive the report.
 */
#include "report/SampleReport.h"

#include "acquisition/SampleWindow.h"
#include "display/DisplayModel.h"

namespace tz4870 {

SampleReport::SampleReport(const SampleWindow& window, const SampleReportOptions& options) {
    input.partName = options.partName;
    input.units = options.units;
    const DisplayModel model{options.units, options.refVoltage, options.resolutionBits, options.spanFactor};
    input.displayScale = model.Scale();
    input.refVoltage = options.refVoltage;
    input.ReadStatistics(window);
    input.binWidth = options.binWidth;
    const std::int32_t dcCode = DisplayModel::DcCode(input.mean);
    input.centerBin = DisplayModel::HistogramCentre(dcCode, options.centerBin);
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
    // Both plots are fed from this one copy, so they show the same samples.
    const std::vector<std::int32_t> codes = window.CopySamples();
    linePlot.xTitle = "Samples";
    linePlot.yTitle = model.UnitName();
    linePlot.windowLength = options.windowLength;
    linePlot.scale = input.displayScale;
    linePlot.volts = model.InVolts();
    linePlot.SetData(SubtractDc(codes, dcCode));
    histogramPlot.xTitle = "ADC Counts";
    histogramPlot.yTitle = "Samples";
    histogramPlot.binWidth = options.binWidth;
    // Relative to the histogram's centre, which can differ from the DC code when the options fix
    // one.
    histogramPlot.SetData(SubtractDc(codes, input.centerBin));
}

}  // namespace tz4870
