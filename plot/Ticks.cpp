/*
 * Chooses tick positions and label texts for linear and logarithmic axes. ComputeTicks derives a
 * round step from the number of labels that fit and the zoom, and places ticks on its multiples;
 * DecadeTicks thins out whole exponents instead. Positions stay in data units, while labels show
 * display units or powers of ten. FormatSiValue picks a prefix for one value, AxisLabels a common
 * one for a whole axis.
 */
#include "plot/Ticks.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "plot/MapCoords.h"

namespace tz4870 {

namespace {

// Steps of 1, 2, 4 and 5 below 5, then multiples of 5 up to 100, multiples
// of 50 up to 1000 and so on.
double RoundUpStep(double s) {
    // The comparisons are strict, so a step of exactly 1 becomes 2. Larger ones are reduced below
    // 100 first: 234 becomes 23.4, rounds up to 25 and returns as 250.
    if (s < 1) return 1;
    if (s < 2) return 2;
    if (s < 4) return 4;
    if (s < 5) return 5;
    if (s < 95) return 5 * std::ceil(s / 5);
    int e = 0;
    while (s >= 100) {
        s /= 10;
        ++e;
    }
    return 5 * std::ceil(s / 5) * std::pow(10.0, e);
}

// printf's "%g" in the C locale.
std::string FormatG(double v) {
    std::array<char, 64> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), v, std::chars_format::general, 6);
    // to_chars writes no terminator, so the returned pointer marks the end.
    return std::string(buffer.data(), result.ptr);
}

}  // namespace

TickSet ComputeTicks(std::int32_t pixels, std::int32_t labelSize, bool volts, double min, double max,
                     double scale, double zoom) {
    TickSet ticks;
    const double m = volts ? 1000000.0 : 1.0;
    const std::int32_t q = labelSize != 0 ? pixels / labelSize : 0;
    // Beyond this many steps a deep zoom would build labels by the million for
    // a handful that stay visible; the step then grows instead.
    constexpr std::int32_t kMaxSteps = 100000;
    std::int32_t n = MapCoords::Truncate(std::min(q, 20) * zoom);
    if (n < 1) n = 1;
    if (n > kMaxSteps) n = kMaxSteps;
    const double s = (max * scale - min * scale) * m / n;
    if (!std::isfinite(s)) return ticks;
    const double step = RoundUpStep(s);
    // Back from the scaled step to data units. With volts, scale 0.001, range -16 to 16 and n =
    // 10, s is 3200, the step 3500 and d 3.5; the ticks then run from -17.5 to 17.5, past both
    // ends of the range.
    const double d = step / m / scale;
    if (!std::isfinite(d) || d <= 0 || !std::isfinite(min) || !std::isfinite(max)) return ticks;
    const double kMin = std::floor(min / d);
    const double count = std::trunc(std::ceil(max / d) - kMin) + 1;
    // Checked while still a double, because casting a huge count would be undefined. The negated
    // comparison also refuses NaN, and the margin leaves room for the end ticks that floor and
    // ceil add.
    if (!(count >= 1) || count > kMaxSteps + 3.0) return ticks;
    ticks.count = static_cast<std::int32_t>(count);
    ticks.values.resize(static_cast<std::size_t>(ticks.count));
    ticks.labels.resize(static_cast<std::size_t>(ticks.count));
    ticks.values[0] = kMin * d;
    for (std::int32_t i = 1; i < ticks.count; ++i) ticks.values[i] = i * d + ticks.values[0];
    for (std::int32_t i = 0; i < ticks.count; ++i) ticks.labels[i] = FormatSiValue(ticks.values[i] * scale);
    return ticks;
}

std::vector<std::string> AxisLabels(const std::vector<double>& values) {
    static constexpr const char* kPrefixes[] = {"p", "n", "\u03BC", "m", "", "k", "M", "G", "T"};
    double largest = 0;
    for (double v : values)
        if (std::isfinite(v)) largest = std::max(largest, std::fabs(v));
    // The largest magnitude sets the prefix, which changes only near 10000 units: an axis up to
    // 1000 stays plain, one up to 20000 labels 5000 as "5k".
    int k = -4;
    while (k < 4 && largest >= 9999.995 * std::pow(1000.0, k)) ++k;
    const double unit = std::pow(1000.0, k);
    std::vector<std::string> labels;
    labels.reserve(values.size());
    for (double v : values) {
        if (!std::isfinite(v)) {
            labels.emplace_back("?");
        } else if (std::fabs(v) <= largest * 1e-6 || std::fabs(v) < 1e-12) {
            // A tick built by adding steps lands a rounding error off zero.
            labels.emplace_back("0");
        } else {
            labels.push_back(FormatG(v / unit) + kPrefixes[k + 4]);
        }
    }
    return labels;
}

TickSet DecadeTicks(double min, double max, std::int32_t most) {
    TickSet ticks;
    if (!std::isfinite(min) || !std::isfinite(max) || max < min) return ticks;
    // The tolerance keeps a decade whose bound is a rounding error past it.
    const double first = std::ceil(min - 1e-9);
    const double last = std::floor(max + 1e-9);
    if (last < first) return ticks;
    const double decades = last - first;
    const double limit = std::max(2, most);
    double every = 1;
    // Each stride is tried only while the one before gives too many ticks: exponents 0 to 9 with
    // room for 4 go from 10 ticks to 5, then to 2 at stride 5.
    for (double stride : {2.0, 5.0, 10.0, 20.0, 50.0})
        if (std::floor(decades / every) + 1 > limit) every = stride;
    // Starting on a multiple of the stride keeps exponent 0 when it is in range: -3 to 3 by 2
    // gives -2, 0, 2.
    for (double e = std::ceil(first / every) * every; e <= last; e += every) {
        ticks.values.push_back(e);
        ticks.labels.push_back(FormatSiValue(std::pow(10.0, e)));
    }
    ticks.count = static_cast<std::int32_t>(ticks.values.size());
    return ticks;
}

std::string FormatSiValue(double x) {
    if (std::fabs(x) < 1e-12) return "0";
    if (std::fabs(x) > 9e12) return ">9T";
    static constexpr const char* kPrefixes[] = {"p", "n", "\u03BC", "m", "", "k", "M", "G", "T"};
    double v = x;
    int k = 0;
    if (std::fabs(v) < 1) {
        // Bounded at pico: repeated multiplication can leave a value just at
        // 1e-12 a hair below 1 after the fourth step.
        while (std::fabs(v) < 1 && k > -4) {
            v *= 1000;
            --k;
        }
    } else if (std::fabs(v) >= 1000) {
        while (std::fabs(v) >= 1000 && k < 4) {
            v *= 0.001;
            ++k;
        }
    }
    // k stays within -4 to 4, matching the nine prefixes; 0.025 arrives as 25 with k = -1 and
    // prints "25m".
    return FormatG(v) + kPrefixes[k + 4];
}

}  // namespace tz4870
