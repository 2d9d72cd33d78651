/*
 * Translates a plot position into a line of text, by sample index for the line plot and by bin
 * search for the histogram.
 */
#include "app/PlotReadout.h"

#include <cmath>
#include <cstdint>

#include "analysis/NumberFormat.h"
#include "plot/HistogramPlot.h"
#include "plot/LinePlot.h"
#include "plot/Ticks.h"

namespace tz4870 {

std::string LineReadout(const LinePlot& plot, double x, double, const std::string& unit) {
    // Sample i (from 1) is drawn at x = i.
    const double index = std::round(x);
    // Written as a negation so that NaN is refused too. An x of 2.4 rounds to sample 2, which is
    // yValues[1].
    if (!(index >= 1) || index > static_cast<double>(plot.yValues.size())) return {};
    const double value = plot.yValues[static_cast<std::size_t>(index) - 1] * plot.scale;
    const std::string shown = plot.volts ? FormatSiValue(value) : FormatNumber(value, 6);
    return "Sample " + std::to_string(static_cast<std::int64_t>(index)) + ": " + shown + " " + unit;
}

std::string HistogramReadout(const HistogramPlot& plot, double x, double) {
    if (plot.xValues.empty() || !(plot.binWidth > 0)) return {};
    for (std::size_t i = 0; i < plot.xValues.size() && i < plot.yValues.size(); ++i) {
        // Both edges count as inside, so the earlier bin wins a shared one: with width 4 and
        // centres 0 and 4, x = 2 reads bin 0.
        if (std::fabs(x - plot.xValues[i]) <= plot.binWidth * 0.5) {
            return "Bin " + FormatNumber(plot.xValues[i], 10) + ": " +
                   std::to_string(static_cast<std::int64_t>(plot.yValues[i])) + " samples";
        }
    }
    return {};
}

}  // namespace tz4870
