#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tz4870 {

// Tick positions in data units with their labels; grid lines and labels are
// both drawn from one set, so they always agree.
struct TickSet {
    std::int32_t count = 0;
    std::vector<std::string> labels;
    std::vector<double> values;
};

// Ticks for an axis of the given length in pixels, about one per labelSize
// pixels (at most 20 across the range at zoom 1, zoom times as many when
// zoomed). volts chooses the step in millionths of the display unit; scale
// turns data units into display units for the step and the labels. The ticks
// start at or below min and end at or above max. Ranges whose step cannot be
// expressed (a zero or non-finite scale or range) give no ticks.
TickSet ComputeTicks(std::int32_t pixels, std::int32_t labelSize, bool volts, double min, double max,
                     double scale, double zoom);

// Six significant digits with an SI prefix from pico to tera ("1.5k",
// "500μ"), "0" below 1e-12 in magnitude and ">9T" above 9e12. Independent of
// the process locale: the decimal point is always a full stop.
std::string FormatSiValue(double x);

// The labels of one axis with one SI prefix for all of them: the smallest
// prefix in which the largest value needs at most four integer digits, so
// that 0 to 1000 reads 0, 200, ..., 1000 and -5 mV to 5 mV reads in µ, never
// "-1000μ" beside "-1m". Six significant digits; a value within a millionth
// of the largest of zero is written "0".
std::vector<std::string> AxisLabels(const std::vector<double>& values);

// Ticks for an axis whose values are decimal logarithms: every whole decade
// that `min` to `max` reaches, labelled with the value itself (10 to the
// power) with its own SI prefix; more than `most` decades (at least 2) are
// thinned to every second, fifth, tenth, 20th or 50th.
TickSet DecadeTicks(double min, double max, std::int32_t most);

}  // namespace tz4870
