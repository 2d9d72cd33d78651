#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace tz4870 {

// Zoom and pan of one plot. The pixel members describe the plot area of the
// last draw, for the mouse gestures that turn pointer positions into pan.
struct View {
    double zoomX = 1.0;  // never below 1
    double zoomY = 1.0;
    // From the area's centre to the data point shown there, in unzoomed
    // plot-area pixels; y upward.
    double panX = 0.0;
    double panY = 0.0;
    std::int32_t pixelLeft = 0;
    std::int32_t pixelWidth = 0;
    std::int32_t pixelHeight = 0;
};

// Zooms mapped offsets about the centre of the plot area and pans them.
void ApplyView(const View& view, std::vector<double>& xs, std::vector<double>& ys);
// One offset, exactly as ApplyView zooms and pans it.
double ViewX(const View& view, double x);
double ViewY(const View& view, double y);

// Zooms and pans tick offsets like ApplyView and removes, in order, those
// outside the plot area (one exactly on an edge stays). Returns how many were
// removed below 0 on each axis: the offsets of the kept ticks into the label
// arrays, the ticks being ascending.
std::pair<std::int32_t, std::int32_t> ClipTicks(const View& view, std::vector<double>& xs,
                                                std::vector<double>& ys);

}  // namespace tz4870
