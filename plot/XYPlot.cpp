/*
 * Splits the pairs into two arrays and fits the axis ranges to them, taking the x range from the
 * first and last points, so the pairs must come in ascending x.
 */
#include "plot/XYPlot.h"

#include <algorithm>

#include "plot/LogLogPlot.h"

namespace tz4870 {

LinePlot XYPlot(const std::vector<std::pair<double, double>>& points, const char* xTitle, const char* yTitle,
                double leastYSpan) {
    LinePlot plot = PagePlot(xTitle, yTitle);
    std::vector<double> x;
    std::vector<double> y;
    x.reserve(points.size());
    y.reserve(points.size());
    for (const auto& [px, py] : points) {
        x.push_back(px);
        y.push_back(py);
    }
    plot.SetData(y);
    plot.xValues = x;
    // front, back and the dereferenced extremes below need at least one point.
    if (x.empty()) return plot;
    plot.xMin = x.front();
    plot.xMax = std::max(x.back(), x.front() + 1.0);
    const auto [lo, hi] = std::minmax_element(y.begin(), y.end());
    const double middle = (*lo + *hi) / 2.0;
    // Values from 2.0 to 2.4 with a least span of 1 give 1.7 to 2.7.
    const double half = std::max(*hi - *lo, leastYSpan) / 2.0;
    plot.yMin = middle - half;
    plot.yMax = middle + half;
    return plot;
}

}  // namespace tz4870
