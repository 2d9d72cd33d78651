#include "plot/Plot.h"

#include <algorithm>
#include <cmath>

#include "plot/MapCoords.h"
#include "plot/Ticks.h"

namespace tz4870 {

using MapCoords::Truncate;

void Plot::Draw(DeviceContext& dc, std::int32_t width, std::int32_t height, bool printing) {
    if (width < 100 || height < 100) return;
    FitToSurface(dc, width, height);
    DrawAxes(dc, printing);

    if (printing) {
        // The axes draw only the left and bottom edges; on paper the frame is closed.
        const DcPen old = dc.SelectPen(DcPen::StockBlack());
        dc.MoveTo(Truncate(areaWidth + leftMargin), Truncate(areaHeight));
        dc.LineTo(Truncate(areaWidth + leftMargin), 0);
        dc.LineTo(Truncate(leftMargin), 0);
        dc.SelectPen(old);
    }
    DrawDataClipped(dc, printing, true);
}

bool Plot::PrepareTick(DeviceContext& dc, std::int32_t width, std::int32_t height) {
    if (width >= 100 && height >= 100) {
        FitToSurface(dc, width, height);
        PrepareAxes();
    }
    const AxesKey key{.width = width,
                      .height = height,
                      .zoomX = view.zoomX,
                      .zoomY = view.zoomY,
                      .panX = view.panX,
                      .panY = view.panY,
                      .xMin = xMin,
                      .xMax = xMax,
                      .yMin = yMin,
                      .yMax = yMax,
                      .xTitle = xTitle,
                      .yTitle = yTitle,
                      .back = backColor.value,
                      .axes = axesColor.value,
                      .units = AxesUnits()};
    const bool changed = !tickAxesKnown || !(key == tickAxes);
    tickAxes = key;
    tickAxesKnown = true;
    return changed;
}

void Plot::DrawAxesPicture(DeviceContext& dc) {
    if (TickDrawable()) DrawPreparedAxes(dc, false);
}

void Plot::DrawDataOver(DeviceContext& dc) {
    if (!TickDrawable()) return;
    // The mapping is shared by every plot; another may have drawn since this
    // one last drew its axes.
    MapCoords::SetMapping(leftMargin, areaWidth, areaHeight, xMin, xMax, yMin, yMax);
    DrawDataClipped(dc, false, !MapsOwnData());
}

void Plot::FitToSurface(DeviceContext& dc, std::int32_t width, std::int32_t height) {
    // The pan keeps its place in proportion when the surface changes size,
    // also between the screen and a page.
    if (lastWidth != 0 && lastHeight != 0) {
        if (width != lastWidth) view.panX = (static_cast<double>(width) / lastWidth) * view.panX;
        if (height != lastHeight) view.panY = (static_cast<double>(height) / lastHeight) * view.panY;
    }
    lastWidth = width;
    lastHeight = height;
    ComputeLayout(dc, width, height);
}

void Plot::DrawDataClipped(DeviceContext& dc, bool printing, bool mapAll) {
    if (mapAll) {
        MapCoords::MapXY(xValues, yValues, xMapped, yMapped);
        ApplyView(view, xMapped, yMapped);
    }

    const DcPoint origin = dc.GetViewportOrigin();
    DcRect saved = dc.GetClipBox();
    saved =
        DcRect{saved.left + origin.x, saved.top + origin.y, saved.right + origin.x, saved.bottom + origin.y};
    // The plot area grown by one pixel on each side.
    dc.SelectClipRect(DcRect{Truncate(leftMargin) + origin.x - 1, origin.y - 1,
                             Truncate(areaWidth + leftMargin) + origin.x + 1,
                             Truncate(areaHeight) + origin.y + 1});
    DrawData(dc, printing);
    dc.SelectClipRect(saved);
}

void Plot::ResetView() {
    view.zoomX = 1.0;
    view.zoomY = 1.0;
    view.panX = 0.0;
    view.panY = 0.0;
    dirty = true;
}

void Plot::ComputeLayout(DeviceContext& dc, std::int32_t width, std::int32_t height) {
    const DcFont old = dc.SelectFont(DcFont{kLabelFontTenths, kFontFace, false});
    textAscent = dc.TextAscent();
    labelWidth = dc.TextExtent("000.000W").cx;
    dc.SelectFont(old);
    leftMargin = std::floor(5 * labelWidth * 0.25) + textAscent;
    bottomMargin = std::floor(7 * textAscent * 0.5);
    areaWidth = width - leftMargin;
    areaHeight = height - bottomMargin;
}

void Plot::DrawAxesAndTicks(DeviceContext& dc, bool printing, bool volts, double scale) {
    const std::int32_t h = lastHeight;
    MapCoords::SetMapping(leftMargin, areaWidth, areaHeight, xMin, xMax, yMin, yMax);

    const DcFont labelFont{kLabelFontTenths, kFontFace, false};
    const DcFont oldFont = dc.SelectFont(DcFont{kLabelFontTenths, kFontFace, true});
    const DcSize yExtent = dc.TextExtent(yTitle);
    dc.SetTextColor(axesColor.value);
    // Anchored at the top-left of the unrotated cell: the title climbs from
    // there, so it sits above the middle of the axis, not centred on it. An
    // analysis's plots centre it, so that a title as long as a short axis
    // stays whole.
    const std::int32_t titleY = centredLabels
                                    ? std::min(Truncate(areaHeight), (Truncate(areaHeight) + yExtent.cx) / 2)
                                    : (Truncate(areaHeight) - yExtent.cx) / 2;
    dc.TextOut(yExtent.cy / 2, titleY, yTitle);
    dc.SelectFont(labelFont);

    const DcSize xExtent = dc.TextExtent(xTitle);
    dc.TextOut(Truncate((areaWidth - xExtent.cx) * 0.5 + leftMargin), h - Truncate(1.5 * xExtent.cy), xTitle);

    TickSet xTicks;
    TickSet yTicks;
    if (centredLabels && xValues.empty()) {
        // An analysis's plot without data (a spectrum the record cannot
        // give) keeps its titles and axes and invents no numbers for them.
    } else if (logAxes) {
        // Every decade labelled where the labels fit: a decade's label is a
        // few characters ("100m"), about half the widest label, and one and
        // a quarter ascents high.
        xTicks = DecadeTicks(xMin, xMax, Truncate(areaWidth * 2 / std::max(1, labelWidth)));
        yTicks = DecadeTicks(yMin, yMax, Truncate(areaHeight * 4 / std::max(1, 5 * textAscent)));
    } else {
        xTicks = ComputeTicks(Truncate(areaWidth), labelWidth, false, xMin, xMax, 1.0, view.zoomX);
        yTicks = ComputeTicks(Truncate(areaHeight), textAscent, volts, yMin, yMax, scale, view.zoomY);
        xTicks.labels = AxisLabels(xTicks.values);
        std::vector<double> inUnits = yTicks.values;
        for (double& v : inUnits) v *= scale;
        yTicks.labels = AxisLabels(inUnits);
        // An analysis's value axis reaches out to the ticks around its data,
        // so that it always reads against two labels at least, however
        // short the plot (an INL within +/-0.8 LSB spans -1 to 1).
        if (centredLabels && yTicks.count >= 2) {
            MapCoords::SetMapping(leftMargin, areaWidth, areaHeight, xMin, xMax,
                                  std::min(yMin, yTicks.values.front()),
                                  std::max(yMax, yTicks.values.back()));
        }
    }
    std::vector<double> xt;
    std::vector<double> yt;
    MapCoords::MapX(xTicks.values, xt);
    MapCoords::MapY(yTicks.values, yt);

    view.pixelLeft = Truncate(leftMargin);
    view.pixelWidth = Truncate(areaWidth);
    view.pixelHeight = Truncate(areaHeight);
    const auto [belowX, belowY] = ClipTicks(view, xt, yt);

    const Color effectiveBack = printing ? Color(255, 255, 255) : backColor;
    const Color effectiveAxes = printing ? Color(0, 0, 0) : axesColor;
    // From the configured colours even on paper, so the printed grid keeps
    // the screen's contrast ratio between grid and axes.
    Color grid = axesColor;
    grid.Blend(backColor, 0.5);
    grid.Blend(effectiveBack, 0.5);

    const DcPen oldPen = dc.SelectPen(DcPen{DcPenStyle::Solid, grid.value});
    for (double x : xt) {
        dc.MoveTo(Truncate(x + leftMargin), Truncate(areaHeight));
        dc.LineTo(Truncate(x + leftMargin), 0);
    }
    for (double y : yt) {
        const std::int32_t py = Truncate(areaHeight - y);
        dc.MoveTo(Truncate(leftMargin), py);
        dc.LineTo(Truncate(areaWidth + leftMargin), py);
    }

    dc.SelectPen(DcPen{DcPenStyle::Solid, effectiveAxes.value});
    dc.MoveTo(Truncate(leftMargin), 0);
    dc.LineTo(Truncate(leftMargin), Truncate(areaHeight));
    dc.LineTo(Truncate(areaWidth + leftMargin), Truncate(areaHeight));

    dc.SetTextColor(effectiveAxes.value);
    for (std::size_t i = 0; i < xt.size(); ++i) {
        const std::string& label = xTicks.labels[static_cast<std::size_t>(belowX) + i];
        std::int32_t left = Truncate(xt[i] + leftMargin);
        if (centredLabels) {
            // A frequency is read where the label's middle stands; the end
            // labels stay whole inside the surface.
            const std::int32_t wide = dc.TextExtent(label).cx;
            left = std::clamp(left - wide / 2, 0, std::max(0, lastWidth - wide));
        }
        dc.TextOut(left, Truncate(areaHeight + textAscent / 4), label);
    }
    for (std::size_t j = 0; j < yt.size(); ++j) {
        const std::string& label = yTicks.labels[static_cast<std::size_t>(belowY) + j];
        const DcSize extent = dc.TextExtent(label);
        // About two thirds of an ascent above the grid line: roughly centred
        // on it (exactly, on an analysis's plots). The top label would stand
        // above the surface; it stays whole.
        const double above = centredLabels ? extent.cy / 2.0 : textAscent / 1.5;
        dc.TextOut(Truncate(leftMargin - (textAscent / 4 + extent.cx)),
                   std::max(0, Truncate(areaHeight - (above + yt[j]))), label);
    }

    dc.SelectPen(oldPen);
    dc.SelectFont(oldFont);
}

std::optional<std::pair<double, double>> Plot::ValueAt(std::int32_t x, std::int32_t y) const {
    const double u = x - view.pixelLeft;
    const double v = view.pixelHeight - y;
    if (view.pixelWidth <= 0 || view.pixelHeight <= 0 || u < 0 || v < 0 || u > view.pixelWidth ||
        v > view.pixelHeight)
        return std::nullopt;
    // ApplyView run backwards, then the mapping of the axes.
    const double w2 = view.pixelWidth * 0.5;
    const double h2 = view.pixelHeight * 0.5;
    const double xOffset = (u - w2) / view.zoomX + w2 + view.panX;
    const double yOffset = (v - h2) / view.zoomY + h2 + view.panY;
    return std::pair{xMin + xOffset * (xMax - xMin) / view.pixelWidth,
                     yMin + yOffset * (yMax - yMin) / view.pixelHeight};
}

}  // namespace tz4870
