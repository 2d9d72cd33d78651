#pragma once

#include <utility>
#include <vector>

#include "plot/LinePlot.h"

namespace tz4870 {

// A line plot of (x, y) pairs on linear scales for a white page, the axes
// spanning the data (y at least `leastYSpan` wide, centred on the data).
LinePlot XYPlot(const std::vector<std::pair<double, double>>& points, const char* xTitle, const char* yTitle,
                double leastYSpan = 1.0);

}  // namespace tz4870
