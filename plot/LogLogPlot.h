#pragma once

#include <utility>
#include <vector>

#include "plot/LinePlot.h"

namespace tz4870 {

// A line plot of (x, y) pairs on logarithmic scales for a white page. The
// plotting core has linear axes only, so the plot holds log10 of both
// values, spans whole decades, and the titles must say "log10". Pairs
// without a logarithm (a deviation of exactly 0) are left out.
// An empty line plot styled for a white page, with its axis titles.
LinePlot PagePlot(const char* xTitle, const char* yTitle);

LinePlot LogLogPlot(const std::vector<std::pair<double, double>>& points, const char* xTitle,
                    const char* yTitle);

}  // namespace tz4870
