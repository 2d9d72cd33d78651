/*
 * Turns data values into pixel offsets inside the plot area, and those into device points.
 * SetMapping stores the area and the scales in one shared state that the other mapping functions
 * read, so it has to run before them for the plot being drawn. Zoom and pan play no part here: a
 * plot applies them to the offsets between MapXY and ToPoints.
 */
#include "plot/MapCoords.h"

#include <cmath>
#include <limits>

#include "acquisition/Exceptions.h"

namespace tz4870 {

namespace MapCoords {

namespace {

MapState state;

double ScaleFor(double pixels, double lo, double hi) {
    const double d = hi - lo;
    // Zero is the mark that Map tests for, which also avoids dividing by a vanishing range. 500
    // pixels over 0 to 1000 give 0.5, so 300 maps to offset 150.
    return std::fabs(d) < 1e-24 ? 0.0 : pixels / d;
}

// A degenerate range puts every value on the middle of the area.
double Map(double v, double scale, double lo, double pixels) {
    return scale != 0.0 ? scale * (v - lo) : pixels * 0.5;
}

}  // namespace

const MapState& State() {
    return state;
}

void SetMapping(double left, double width, double height, double xMin, double xMax, double yMin,
                double yMax) {
    state.left = left;
    state.width = width;
    state.height = height;
    state.xMin = xMin;
    state.yMin = yMin;
    state.xScale = ScaleFor(width, xMin, xMax);
    state.yScale = ScaleFor(height, yMin, yMax);
}

double MapXValue(double value) {
    return Map(value, state.xScale, state.xMin, state.width);
}

double MapYValue(double value) {
    return Map(value, state.yScale, state.yMin, state.height);
}

void MapXY(const std::vector<double>& x, const std::vector<double>& y, std::vector<double>& xOut,
           std::vector<double>& yOut) {
    if (x.size() != y.size()) throw LogicError("Expected x and y same size", "MapCoords", 54);
    const std::size_t n = x.size();
    if (xOut.size() != n || yOut.size() != n) {
        xOut.resize(n);
        yOut.resize(n);
    }
    for (std::size_t i = 0; i < n; ++i) {
        xOut[i] = Map(x[i], state.xScale, state.xMin, state.width);
        yOut[i] = Map(y[i], state.yScale, state.yMin, state.height);
    }
}

void MapX(const std::vector<double>& values, std::vector<double>& out) {
    out.reserve(out.size() + values.size());
    for (double v : values) out.push_back(Map(v, state.xScale, state.xMin, state.width));
}

void MapY(const std::vector<double>& values, std::vector<double>& out) {
    out.reserve(out.size() + values.size());
    for (double v : values) out.push_back(Map(v, state.yScale, state.yMin, state.height));
}

std::vector<DcPoint> ToPoints(const std::vector<double>& xMapped, const std::vector<double>& yMapped) {
    std::vector<DcPoint> points(xMapped.size());
    for (std::size_t i = 0; i < xMapped.size(); ++i) {
        // Device y grows downward, so the offset is taken from the bottom edge: with height 400,
        // an offset of 100 lands on y 300.
        points[i] = DcPoint{Truncate(state.left + xMapped[i]), Truncate(state.height - yMapped[i])};
    }
    return points;
}

std::int32_t Truncate(double value) {
    // NaN would fail both range comparisons and reach the cast.
    if (std::isnan(value)) return 0;
    // A double holds both limits exactly, so the cast sees only values strictly between them.
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    if (value <= lo) return std::numeric_limits<std::int32_t>::min();
    if (value >= hi) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

}  // namespace MapCoords

}  // namespace tz4870
