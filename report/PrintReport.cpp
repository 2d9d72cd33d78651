/*
 * Draws the report page on a device context from values gathered beforehand. The heading is
 * measured first, because its centred position depends on the text widths; the plots follow, each
 * drawn from its own viewport origin. The selected font and the viewport origin are put back
 * before returning.
 */
#include "report/PrintReport.h"

#include <algorithm>

#include "acquisition/SampleWindow.h"
#include "display/DisplayModel.h"
#include "report/PrintTexts.h"
#include "platform/draw/DeviceContext.h"
#include "platform/text/Utf8.h"
#include "plot/Plot.h"

namespace tz4870 {

namespace {

constexpr const char* kFace = "Lucida Sans Unicode";
constexpr std::int32_t kTitleTenths = 160;
constexpr std::int32_t kSummaryTenths = 90;

void DrawPlotAt(DeviceContext& dc, Plot* plot, const std::optional<PlotArea>& area) {
    // The area is empty when the plot's switch is off, and the pointer may be null even when the
    // switch is on; either way nothing is drawn.
    if (!plot || !area) return;
    dc.SetViewportOrigin(DcPoint{area->x, area->y});
    // On a page smaller than its margins the layout can give a size of zero or less, which must
    // not reach the plot.
    if (area->width > 0 && area->height > 0) plot->Draw(dc, area->width, area->height, true);
}

}  // namespace

void PrintReportInput::ReadStatistics(const SampleWindow& window) {
    mean = window.Mean();
    rmsNoise = window.RmsNoise();
    sampleCount = window.Count();
    rmsCount = window.RmsCount();
}

std::string PrintDcLine(const PrintReportInput& input) {
    // The mean goes in as a whole code, so the value in parentheses is that code times
    // displayScale, not the unrounded mean times displayScale.
    return FormatDcLine(input.units, DisplayModel::DcCode(input.mean), input.displayScale, input.rmsNoise,
                        input.refVoltage);
}

std::string PrintSamplesLine(const PrintReportInput& input) {
    // The RMS noise cannot cover more samples than exist: with 10 samples and an rmsCount of 64,
    // the line reports 10.
    return FormatSamplesLine(input.sampleCount, std::min(input.sampleCount, input.rmsCount),
                             input.showHistogram, input.binWidth, input.centerBin);
}

void DrawPrintReport(DeviceContext& dc, const PageMetrics& page, const PrintReportInput& input) {
    const std::string title = Utf8FromWide(input.partName);
    const DcFont titleFont{kTitleTenths, kFace, false};
    const DcFont summaryFont{kSummaryTenths, kFace, false};

    const DcFont previousFont = dc.SelectFont(titleFont);
    // Text is measured in the font selected at that moment, so the title's width has to be taken
    // before the summary font goes in.
    const std::int32_t titleWidth = dc.TextExtent(title).cx;

    const std::string dcLine = PrintDcLine(input);
    const std::string samplesLine = PrintSamplesLine(input);
    dc.SelectFont(summaryFont);
    const DcSize dcExtent = dc.TextExtent(dcLine);
    const DcSize samplesExtent = dc.TextExtent(samplesLine);
    // Both summary lines start at the title's right edge, so the wider one sets the width of the
    // block.
    const std::int32_t summaryWidth = std::max(dcExtent.cx, samplesExtent.cx);

    const HeadingOrigin origin = ComputeHeadingOrigin(page, titleWidth, summaryWidth);
    dc.TextOut(origin.x + titleWidth, origin.y, dcLine);
    dc.TextOut(origin.x + titleWidth, origin.y + dcExtent.cy, samplesLine);
    dc.SelectFont(titleFont);
    dc.TextOut(origin.x, origin.y, title);
    dc.SelectFont(previousFont);

    const PlotLayout layout = ComputePlotLayout(page, input.showLinePlot, input.showHistogram);
    // Saved so that the plots' origins do not outlast this call; the heading above was placed
    // relative to this origin.
    const DcPoint previousOrigin = dc.GetViewportOrigin();
    DrawPlotAt(dc, input.linePlot, layout.linePlot);
    DrawPlotAt(dc, input.histogramPlot, layout.histogram);
    dc.SetViewportOrigin(previousOrigin);
}

}  // namespace tz4870
