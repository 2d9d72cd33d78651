#include "plot/LinePlot.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "plot/ColumnTrace.h"
#include "plot/MapCoords.h"
#include "plot/TraceReduction.h"

namespace tz4870 {

void LinePlot::SetData(const std::vector<double>& samples) {
    SetSamples(samples);
}

void LinePlot::SetSamples(std::vector<double> samples) {
    const std::size_t n = samples.size();
    xMin = 0;
    xMax = windowLength;
    dirty = true;
    const double lo = fullscale ? 0.0 : -16.0;
    const double hi = fullscale ? 32.0 : 16.0;
    if (n == 0) {
        yMin = lo;
        yMax = hi;
        xValues.clear();
        yValues.clear();
        return;
    }
    if (xValues.size() != n) {
        xValues.resize(n);
        for (std::size_t i = 0; i < n; ++i) xValues[i] = static_cast<double>(i + 1);
    }
    const auto [mnIt, mxIt] = std::minmax_element(samples.begin(), samples.end());
    const double mn = *mnIt;
    const double mx = *mxIt;
    yValues = std::move(samples);
    if (mn == 0 && mx == 0) {
        yMin = lo;
        yMax = hi;
        return;
    }
    if (fullscale) {
        if (mx > yMax || mx < yMax - 0.4 * std::fabs(yMax)) yMax = std::max(mx + 0.3 * std::fabs(mx), 32.0);
        if (mn >= 0) {
            yMin = 0;
        } else if (mn < yMin || mn > yMin + 0.4 * std::fabs(yMax)) {
            // The lower margin is taken from the largest sample, as the
            // upper one is.
            yMin = mn - 0.3 * std::fabs(mx);
        }
    } else {
        const double a = std::max(std::fabs(mn), std::fabs(mx));
        if (a > yMax || a < yMax - 0.4 * std::fabs(yMax)) yMax = std::max(a + 0.3 * a, 16.0);
        yMin = -yMax;
    }
}

void LinePlot::DrawAxes(DeviceContext& dc, bool printing) {
    DrawAxesAndTicks(dc, printing, volts, scale);
}

void LinePlot::DrawData(DeviceContext& dc, bool printing) {
    const ColorRef color = printing ? printColor.value : plotColor.value;
    if (drawPoints) {
        // Only pixels inside the clip of Draw (the area grown by one) can show.
        const DcRect area{MapCoords::Truncate(leftMargin) - 1, -1,
                          MapCoords::Truncate(areaWidth + leftMargin) + 1,
                          MapCoords::Truncate(areaHeight) + 1};
        for (const DcPoint& p : DistinctPixels(MapCoords::ToPoints(xMapped, yMapped), area)) {
            dc.SetPixel(p.x, p.y, color);
        }
        return;
    }
    const DcPen old = dc.SelectPen(DcPen{DcPenStyle::Solid, color});
    if (printing) {
        // On paper one path through the points that matter, at the
        // printer's resolution.
        dc.Polyline(ReducePolyline(MapCoords::ToPoints(xMapped, yMapped)));
    } else {
        // On screen the pixels of the polyline through every point, each
        // column's span painted once, from the few points each column needs.
        if (xValues.size() != yValues.size()) {
            // Refused as the mapping of every point refuses it.
            MapCoords::MapXY(xValues, yValues, xMapped, yMapped);
        }
        columnTrace.Draw(dc, traceColumns.Points(xValues, yValues, view));
    }
    dc.SelectPen(old);
}

}  // namespace tz4870
