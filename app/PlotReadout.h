#pragma once

#include <string>

namespace tz4870 {

class HistogramPlot;
class LinePlot;

// The words a plot panel shows for the point under the pointer: the sample
// there and its value as the y axis reads it, or the bin and its count.
// Empty where there is nothing to tell (no sample at that place).
std::string LineReadout(const LinePlot& plot, double x, double y, const std::string& unit);
std::string HistogramReadout(const HistogramPlot& plot, double x, double y);

}  // namespace tz4870
