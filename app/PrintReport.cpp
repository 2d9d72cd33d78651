/*
 * Lays out and draws the printed page: a heading with the part name and two summary lines, then
 * the plots that are shown. Texts are measured first, because the heading's origin depends on
 * their widths. The summary lines come from PrintDcLine and PrintSamplesLine, which read the
 * statistics that ReadStatistics copies out of the sample window. The font and the viewport origin
 * are put back after use.
 */
#include "app/PrintReport.h"

#include <algorithm>

#include "acquisition/SampleWindow.h"
#include "app/PrintTexts.h"
#include "platform/draw/DeviceContext.h"
#include "plot/Plot.h"

namespace {

constexpr const char* kFace = "Lucida Sans Unicode";
constexpr std::int32_t kTitleTenths = 160;
constexpr std::int32_t kSummaryTenths = 90;

std::string Utf8(const std::wstring& text) {
    std::string out;
    for (const wchar_t wc : text) {
        auto c = static_cast<std::uint32_t>(wc);
        // Surrogates and values beyond Unicode's range become the replacement character U+FFFD, so
        // the output stays valid UTF-8. Where wchar_t has 16 bits, a surrogate pair therefore
        // turns into two of them.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // U+00B5, for example, gives the bytes C2 B5: the upper bits go into the lead byte and
            // the low six into the second.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void DrawPlotAt(DeviceContext& dc, Plot* plot, const std::optional<PlotArea>& area) {
    if (!plot || !area) return;
    // The origin moves to the plot's corner, so the plot draws from 0,0. It is not restored here;
    // DrawPrintReport does that after both plots.
    dc.SetViewportOrigin(DcPoint{area->x, area->y});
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
    return FormatDcLine(input.units, RoundDcCode(input.mean), input.displayScale, input.rmsNoise,
                        input.refVoltage);
}

std::string PrintSamplesLine(const PrintReportInput& input) {
    // The RMS count is capped so that the line never claims more samples for the noise than it
    // gives in total.
    return FormatSamplesLine(input.sampleCount, std::min(input.sampleCount, input.rmsCount),
                             input.showHistogram, input.binWidth, input.centerBin);
}

void DrawPrintReport(DeviceContext& dc, const PageMetrics& page, const PrintReportInput& input) {
    const std::string title = Utf8(input.partName);
    const DcFont titleFont{kTitleTenths, kFace, false};
    const DcFont summaryFont{kSummaryTenths, kFace, false};

    // TextExtent measures in the selected font, so the title is measured here and the summary only
    // after its own font is selected.
    const DcFont previousFont = dc.SelectFont(titleFont);
    const std::int32_t titleWidth = dc.TextExtent(title).cx;

    const std::string dcLine = PrintDcLine(input);
    const std::string samplesLine = PrintSamplesLine(input);
    dc.SelectFont(summaryFont);
    const DcSize dcExtent = dc.TextExtent(dcLine);
    const DcSize samplesExtent = dc.TextExtent(samplesLine);
    const std::int32_t summaryWidth = std::max(dcExtent.cx, samplesExtent.cx);

    const HeadingOrigin origin = ComputeHeadingOrigin(page, titleWidth, summaryWidth);
    // The summary starts where the title ends: with the origin at 100 and a title 400 wide, both
    // lines begin at 500, the second one lower by the first one's height.
    dc.TextOut(origin.x + titleWidth, origin.y, dcLine);
    dc.TextOut(origin.x + titleWidth, origin.y + dcExtent.cy, samplesLine);
    dc.SelectFont(titleFont);
    dc.TextOut(origin.x, origin.y, title);
    dc.SelectFont(previousFont);

    const PlotLayout layout = ComputePlotLayout(page, input.showLinePlot, input.showHistogram);
    const DcPoint previousOrigin = dc.GetViewportOrigin();
    DrawPlotAt(dc, input.linePlot, layout.linePlot);
    DrawPlotAt(dc, input.histogramPlot, layout.histogram);
    dc.SetViewportOrigin(previousOrigin);
}
