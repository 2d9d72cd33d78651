#pragma once

#include <utility>
#include <vector>

#include "plot/LinePlot.h"

namespace tz4870 {

// An empty line plot styled for a white page, with its axis titles.
LinePlot PagePlot(const char* xTitle, const char* yTitle);

// A page plot of (x, y) pairs on logarithmic scales: it holds log10 of both
// values and spans whole decades; its ticks sit on the decades and are
// labelled with the values themselves. Pairs without a logarithm (a
// deviation of exactly 0) are left out. `bounds`, when given, holds one
// (low, high) pair per point: error bars, which the y axis spans too; a bar
// with an end at or below 0 is left out.
LinePlot LogLogPlot(const std::vector<std::pair<double, double>>& points, const char* xTitle,
                    const char* yTitle, const std::vector<std::pair<double, double>>& bounds = {});

}  // namespace tz4870
