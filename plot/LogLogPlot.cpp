/*
 * Builds line plots for a white page. LogLogPlot must assign its x values and ranges after
 * SetData, which numbers the samples from 1 and picks ranges meant for linear data.
 */
#include "plot/LogLogPlot.h"

#include <algorithm>
#include <cmath>

namespace tz4870 {

LinePlot PagePlot(const char* xTitle, const char* yTitle) {
    LinePlot plot;
    plot.backColor = Color(255, 255, 255);
    plot.axesColor = Color(0, 0, 0);
    plot.plotColor = Color(0, 32, 96);
    plot.xTitle = xTitle;
    plot.yTitle = yTitle;
    plot.fullscale = true;
    return plot;
}

LinePlot LogLogPlot(const std::vector<std::pair<double, double>>& points, const char* xTitle,
                    const char* yTitle) {
    LinePlot plot = PagePlot(xTitle, yTitle);
    plot.logAxes = true;
    std::vector<double> x;
    std::vector<double> y;
    for (const auto& [px, py] : points) {
        if (px > 0 && py > 0) {
            x.push_back(std::log10(px));
            y.push_back(std::log10(py));
        }
    }
    plot.SetData(y);
    plot.xValues = x;
    if (x.empty()) return plot;
    // Whole decades on both axes, at least one of each.
    plot.xMin = std::floor(x.front());
    // The first and last x stand for the extremes, so the points must come in ascending x.
    // Logarithms from 0.3 to 2.1 span 0 to 3, and a lone 2 spans 2 to 3.
    plot.xMax = std::max(std::ceil(x.back()), plot.xMin + 1);
    const auto [lo, hi] = std::minmax_element(y.begin(), y.end());
    plot.yMin = std::floor(*lo);
    plot.yMax = std::max(std::ceil(*hi), plot.yMin + 1);
    return plot;
}

}  // namespace tz4870
