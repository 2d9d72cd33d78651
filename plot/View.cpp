/*
 * Zooms and pans plot offsets, with one formula behind the array, single-value and tick functions,
 * so that ticks and samples land in the same place. ApplyView and ClipTicks overwrite the vectors
 * they are given, so applying either twice would zoom twice.
 */
#include "plot/View.h"

namespace tz4870 {

namespace {

double Transform(double v, double half, double pan, double zoom) {
    // With half 100, pan 10 and zoom 2, the offset 110 lands on the centre, 100, and 120 lands on
    // 120.
    return half + (v - half - pan) * zoom;
}

std::int32_t ClipAxis(std::vector<double>& values, double half, double pan, double zoom, double limit) {
    std::int32_t below = 0;
    std::size_t kept = 0;
    for (double v : values) {
        const double t = Transform(v, half, pan, zoom);
        if (t < 0) {
            ++below;
        } else if (!(t > limit)) {
            // Compacts in place: kept never overtakes the element being read. With half 100, zoom
            // 2, no pan and limit 200, offsets 40, 50, 150, 160 become -20, 0, 200, 220; the
            // middle two stay and below is 1.
            values[kept++] = t;
        }
    }
    values.resize(kept);
    return below;
}

}  // namespace

void ApplyView(const View& view, std::vector<double>& xs, std::vector<double>& ys) {
    const double w2 = view.pixelWidth * 0.5;
    const double h2 = view.pixelHeight * 0.5;
    for (double& x : xs) x = Transform(x, w2, view.panX, view.zoomX);
    for (double& y : ys) y = Transform(y, h2, view.panY, view.zoomY);
}

double ViewX(const View& view, double x) {
    return Transform(x, view.pixelWidth * 0.5, view.panX, view.zoomX);
}

double ViewY(const View& view, double y) {
    return Transform(y, view.pixelHeight * 0.5, view.panY, view.zoomY);
}

std::pair<std::int32_t, std::int32_t> ClipTicks(const View& view, std::vector<double>& xs,
                                                std::vector<double>& ys) {
    const std::int32_t belowX = ClipAxis(xs, view.pixelWidth * 0.5, view.panX, view.zoomX, view.pixelWidth);
    const std::int32_t belowY = ClipAxis(ys, view.pixelHeight * 0.5, view.panY, view.zoomY, view.pixelHeight);
    return {belowX, belowY};
}

}  // namespace tz4870
