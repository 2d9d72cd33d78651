/*
 * Maps a trace to device points, doing the costly x part once and the y part on each call. Points
 * compares the x mapping, the view and the sample count with the stored key; on a change
 * FindColumns refills columnX and runStarts. It then walks the runs, passing some whole to AddAll
 * and mapping just a few values of the others. The returned reference is to the points member,
 * which the next call clears and refills.
 */
#include "plot/TraceColumns.h"

#include <algorithm>
#include <cmath>

#include "plot/ColumnTrace.h"
#include "plot/MapCoords.h"

namespace tz4870 {

namespace {

std::int32_t DeviceX(double x, const View& view) {
    return MapCoords::Truncate(MapCoords::State().left + ViewX(view, MapCoords::MapXValue(x)));
}

std::int32_t DeviceY(double y, const View& view) {
    // The offset is measured upward from the axis, while device rows count downward, hence the
    // subtraction.
    return MapCoords::Truncate(MapCoords::State().height - ViewY(view, MapCoords::MapYValue(y)));
}

}  // namespace

void TraceColumns::FindColumns(const std::vector<double>& xs, const View& view) {
    columnX.resize(xs.size());
    runStarts.clear();
    for (std::size_t i = 0; i < xs.size(); ++i) {
        columnX[i] = DeviceX(xs[i], view);
        // Columns 5, 5, 5, 6, 6 give run starts 0 and 3; a run ends where the next begins.
        if (i == 0 || columnX[i] != columnX[i - 1]) runStarts.push_back(i);
    }
}

void TraceColumns::AddAll(std::size_t begin, std::size_t end, const std::vector<double>& ys,
                          const View& view) {
    for (std::size_t i = begin; i < end; ++i) points.push_back(DcPoint{columnX[i], DeviceY(ys[i], view)});
}

const std::vector<DcPoint>& TraceColumns::Points(const std::vector<double>& xs, const std::vector<double>& ys,
                                                 const View& view) {
    const MapState& state = MapCoords::State();
    // Only the count of xs is compared, so new x values of the same length would keep the old
    // columns. No y setting belongs here, since rows are not cached.
    const Key now{state.left, state.width, state.xMin,      state.xScale,
                  view.zoomX, view.panX,   view.pixelWidth, xs.size()};
    if (!known || !(now == key)) {
        key = now;
        known = true;
        FindColumns(xs, view);
    }
    points.clear();
    const std::size_t n = std::min(xs.size(), ys.size());
    for (std::size_t r = 0; r < runStarts.size() && runStarts[r] < n; ++r) {
        const std::size_t begin = runStarts[r];
        // If ys is shorter than xs, the run is cut at n; the loop condition keeps begin below n,
        // so ys[begin] exists.
        const std::size_t end = std::min(r + 1 < runStarts.size() ? runStarts[r + 1] : xs.size(), n);
        if (end - begin < ColumnTrace::kSpanRun || end == n) {
            AddAll(begin, end, ys, view);
            continue;
        }
        double lo = ys[begin];
        double hi = lo;
        bool unordered = false;
        for (std::size_t i = begin; i < end; ++i) {
            lo = std::min(lo, ys[i]);
            hi = std::max(hi, ys[i]);
            // A NaN compares false and would slip past min and max unnoticed, so it is flagged and
            // the run is mapped point by point.
            unordered |= std::isnan(ys[i]);
        }
        if (unordered) {
            AddAll(begin, end, ys, view);
            continue;
        }
        const std::int32_t x = columnX[begin];
        const std::int32_t a = DeviceY(lo, view);
        const std::int32_t b = DeviceY(hi, view);
        points.push_back(DcPoint{x, DeviceY(ys[begin], view)});
        // Sorting the two rows makes this hold whichever way the y mapping runs.
        points.push_back(DcPoint{x, std::min(a, b)});
        points.push_back(DcPoint{x, std::max(a, b)});
        points.push_back(DcPoint{x, DeviceY(ys[end - 1], view)});
    }
    return points;
}

}  // namespace tz4870
