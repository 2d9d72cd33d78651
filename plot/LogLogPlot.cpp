/*
 * Builds line plots for a white page, the logarithmic one by storing log10 values in an ordinary
 * LinePlot with logAxes set. Points are filtered and converted first, then SetData runs, and its
 * sample numbering and ranges are replaced by the real x values and whole decades. The points must
 * come in ascending x, since the x range is read from the first and last ones kept.
 */
#include "plot/LogLogPlot.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tz4870 {

LinePlot PagePlot(const char* xTitle, const char* yTitle) {
    LinePlot plot;
    plot.backColor = Color(255, 255, 255);
    plot.axesColor = Color(0, 0, 0);
    plot.plotColor = Color(0, 32, 96);
    plot.xTitle = xTitle;
    plot.yTitle = yTitle;
    plot.fullscale = true;
    plot.centredLabels = true;
    return plot;
}

LinePlot LogLogPlot(const std::vector<std::pair<double, double>>& points, const char* xTitle,
                    const char* yTitle, const std::vector<std::pair<double, double>>& bounds) {
    LinePlot plot = PagePlot(xTitle, yTitle);
    plot.logAxes = true;
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> x;
    std::vector<double> y;
    std::vector<std::pair<double, double>> bars;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto [px, py] = points[i];
        if (px <= 0 || py <= 0) continue;
        x.push_back(std::log10(px));
        y.push_back(std::log10(py));
        if (i < bounds.size()) {
            const auto [low, high] = bounds[i];
            // Pushing a NaN pair instead of skipping keeps bars[i] beside x[i], even after points
            // have been left out.
            bars.push_back(low > 0 && high > 0 ? std::pair(std::log10(low), std::log10(high))
                                               : std::pair(kNone, kNone));
        }
    }
    // This has to precede the assignments below, because SetData numbers xValues from 1 and sets
    // both ranges itself.
    plot.SetData(y);
    plot.xValues = x;
    plot.yBounds = bars;
    // Nothing to plot (a record without sample times has no spectrum): no
    // range either, so that the axes carry no invented decades.
    if (x.empty()) {
        plot.xMin = plot.xMax = plot.yMin = plot.yMax = 0.0;
        return plot;
    }
    // Whole decades on both axes, at least one of each.
    plot.xMin = std::floor(x.front());
    // Values from 3 to 2500 span 0 to 4, that is 1 to 10000. A lone 100 has floor and ceiling both
    // 2, so the upper end becomes 3.
    plot.xMax = std::max(std::ceil(x.back()), plot.xMin + 1);
    const auto [lo, hi] = std::minmax_element(y.begin(), y.end());
    double yLow = *lo;
    double yHigh = *hi;
    for (const auto& [low, high] : bars) {
        // Testing one end is enough, as missing bars hold NaN in both.
        if (std::isnan(low)) continue;
        yLow = std::min(yLow, low);
        yHigh = std::max(yHigh, high);
    }
    plot.yMin = std::floor(yLow);
    plot.yMax = std::max(std::ceil(yHigh), plot.yMin + 1);
    return plot;
}

}  // namespace tz4870
