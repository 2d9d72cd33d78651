#pragma once

#include <cstdint>
#include <vector>

#include "platform/draw/DeviceContext.h"

namespace tz4870 {

// The one mapping from data values to the plot area that both plots share.
// A plot's axes drawing sets it at the start of every draw and the same draw
// then maps its data, ticks and bars through it; drawing runs on the user
// interface thread only, so nothing else can see it half set.
struct MapState {
    double left = 0.0;
    double width = 0.0;
    // The area's bottom edge lies at device y = height.
    double height = 0.0;
    double xMin = 0.0;
    double yMin = 0.0;
    // Pixels per data unit, exactly 0 for a degenerate range.
    double xScale = 0.0;
    double yScale = 0.0;
};

namespace MapCoords {

const MapState& State();

void SetMapping(double left, double width, double height, double xMin, double xMax, double yMin, double yMax);

// Mapped values are offsets inside the plot area: x rightward from its left
// edge, y upward from its bottom edge. Raises LogicError when x and y differ
// in length, leaving the outputs as they were.
void MapXY(const std::vector<double>& x, const std::vector<double>& y, std::vector<double>& xOut,
           std::vector<double>& yOut);
// Append to out.
void MapX(const std::vector<double>& values, std::vector<double>& out);
void MapY(const std::vector<double>& values, std::vector<double>& out);

// One value, exactly as MapXY maps it.
double MapXValue(double value);
double MapYValue(double value);

// Device points of mapped pairs; yMapped must be at least as long as xMapped.
std::vector<DcPoint> ToPoints(const std::vector<double>& xMapped, const std::vector<double>& yMapped);

// Truncation toward zero into a device coordinate. Values beyond the 32-bit
// range (a deep zoom) stop at its ends and NaN gives 0, so that no conversion
// is undefined.
std::int32_t Truncate(double value);

}  // namespace MapCoords

}  // namespace tz4870
