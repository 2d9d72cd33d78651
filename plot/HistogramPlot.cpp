/*
 * Turns samples, or codes counted by value, into bars with totals for what does not fit. Both
 * setters pass their bins to SetBins, which holds the outside totals as pending. PrepareAxes needs
 * the areaWidth of the current layout: it trims the stored bins, publishes the totals and sets the
 * x range, and the axes and DrawData rely on all three. Trimming shortens xValues and yValues
 * together, so they stay paired for the mapping.
 */
#include "plot/HistogramPlot.h"

#include <cmath>
#include <cstdio>

#include "plot/HistogramBinning.h"
#include "plot/MapCoords.h"

namespace tz4870 {

using MapCoords::Truncate;

namespace {

std::int32_t SumCounts(std::vector<double>::const_iterator begin, std::vector<double>::const_iterator end) {
    std::int32_t sum = 0;
    for (auto it = begin; it != end; ++it) sum += Truncate(*it);
    return sum;
}

std::string FormatCount(std::int32_t count) {
    // The longest 32-bit value takes eleven characters with its sign, so it fits with its
    // terminator.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", count);
    return buffer;
}

}  // namespace

void HistogramPlot::SetData(const std::vector<double>& samples) {
    if (samples.empty()) {
        SetEmpty();
        return;
    }
    SetBins(BinSamples(samples, binWidth, kKeptBins));
}

void HistogramPlot::SetCounts(const std::map<std::int32_t, std::int32_t>& codes, std::int64_t centre) {
    if (codes.empty()) {
        SetEmpty();
        return;
    }
    SetBins(BinCounts(codes, centre, binWidth, kKeptBins));
}

void HistogramPlot::SetEmpty() {
    dirty = true;
    yMin = 0;
    xValues.clear();
    yValues.clear();
    pendingBelow = 0;
    pendingAbove = 0;
    // PrepareAxes leaves the x range alone when there are no bins, so a usable one is set here.
    xMin = -1;
    xMax = 1;
    yMax = 32;
}

void HistogramPlot::SetBins(HistogramBins bins) {
    dirty = true;
    yMin = 0;
    xValues = std::move(bins.centres);
    yValues = std::move(bins.counts);
    pendingBelow = bins.samplesBelow;
    pendingAbove = bins.samplesAbove;
    // Unlike the line plot, reaching the top of the range counts as leaving it.
    const double maxCount = bins.maxCount;
    // The range has hysteresis, so the axis does not jump at every update. With yMax at 100, a
    // maximum from 60 up to just below 100 keeps it, 100 raises it to 130, and 50 lowers it to 65.
    // It is never set below 32.
    if (maxCount >= yMax || maxCount < yMax - 0.4 * std::fabs(yMax)) {
        yMax = std::max(maxCount + 0.3 * std::fabs(maxCount), 32.0);
    }
}

void HistogramPlot::DrawAxes(DeviceContext& dc, bool printing) {
    PrepareAxes();
    DrawPreparedAxes(dc, printing);
}

void HistogramPlot::PrepareAxes() {
    // Taking the pending totals leaves zeros behind, so preparing again without new data does not
    // report them twice.
    countBelow = std::exchange(pendingBelow, 0);
    countAbove = std::exchange(pendingAbove, 0);
    const std::size_t fit = static_cast<std::size_t>(std::max(0, Truncate(areaWidth * 0.25)));
    const std::size_t cnt = xValues.size();
    if (fit < cnt) {
        // cnt is odd: for an even fit one more bin goes at the right.
        const std::size_t pos = cnt / 2 - fit / 2;
        // With areaWidth 40 and 13 bins, fit is 10 and pos is 1: bins 1 to 10 stay, one is dropped
        // at the left and two at the right.
        const auto keepBegin = static_cast<std::ptrdiff_t>(pos);
        const auto keepEnd = static_cast<std::ptrdiff_t>(pos + fit);
        countBelow += SumCounts(yValues.begin(), yValues.begin() + keepBegin);
        countAbove += SumCounts(yValues.begin() + keepEnd, yValues.end());
        // The tail goes first, because erasing the front would shift the position keepEnd refers
        // to. The counts were summed above while still present.
        xValues.erase(xValues.begin() + keepEnd, xValues.end());
        xValues.erase(xValues.begin(), xValues.begin() + keepBegin);
        yValues.erase(yValues.begin() + keepEnd, yValues.end());
        yValues.erase(yValues.begin(), yValues.begin() + keepBegin);
    }
    if (!xValues.empty()) {
        // Half a bin width covers the outer bar's own half, and the rest leaves one empty bin of
        // margin.
        xMin = xValues.front() - 1.5 * binWidth;
        xMax = xValues.back() + 1.5 * binWidth;
    }
}

void HistogramPlot::DrawPreparedAxes(DeviceContext& dc, bool printing) {
    DrawAxesAndTicks(dc, printing, false, 1.0);
}

void HistogramPlot::DrawData(DeviceContext& dc, bool printing) {
    if (!xValues.empty()) DrawBars(dc, xMapped, printing, printing ? printColor : plotColor, yMapped);
    if (countBelow <= 0 && countAbove <= 0) return;
    const DcFont old = dc.SelectFont(DcFont{100, kFontFace, false});
    dc.SetTextColor(MakeColorRef(200, 0, 0));
    const std::int32_t y = Truncate(areaHeight - 0.5 * areaHeight);
    if (countBelow != 0) dc.TextOut(Truncate(leftMargin + 5), y, FormatCount(countBelow));
    if (countAbove != 0) {
        const std::string text = FormatCount(countAbove);
        const DcSize extent = dc.TextExtent(text);
        // Subtracting the text's width aligns the count to the right, ending 5 pixels inside the
        // area.
        dc.TextOut(Truncate(areaWidth - extent.cx - 5 + leftMargin), y, text);
    }
    dc.SelectFont(old);
}

void HistogramPlot::DrawBars(DeviceContext& dc, const std::vector<double>& xs, bool hatched,
                             const Color& color, const std::vector<double>& ys) {
    const DcBrush oldBrush =
        dc.SelectBrush(DcBrush{hatched ? DcBrushStyle::ForwardDiagonal : DcBrushStyle::Solid, color.value});
    const DcPen oldPen = dc.SelectPen(DcPen{DcPenStyle::Solid, color.value});
    const double l = leftMargin;
    const double a = areaHeight;
    // The bars stand on the bottom edge; only their tops follow the vertical
    // zoom and pan.
    if (xs.size() == 1) {
        // A lone bar has no neighbour to take a spacing from, so it gets a fixed width of 10
        // pixels.
        dc.Rectangle(Truncate(xs[0] - 5 + l), Truncate(a), Truncate(xs[0] + 5 + l), Truncate(a - ys[0]));
    } else if (xs.size() >= 2) {
        // The bins are evenly spaced, so the first gap serves for all. Mapped centres 10 and 14
        // give bars 8 to 12 and 12 to 16, which share an edge.
        const double half = (xs[1] - xs[0]) * 0.5;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            dc.Rectangle(Truncate(xs[i] - half + l), Truncate(a), Truncate(xs[i] + half + l),
                         Truncate(a - ys[i]));
        }
    }
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);
}

}  // namespace tz4870
