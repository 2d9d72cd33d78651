/*
 * Thins lists of device points in one forward pass each, writing to a new vector and leaving the
 * input as it was. ReducePolyline keeps what a connected line needs, DistinctPixels what separate
 * dots need. Both treat neighbouring points of equal x as a run and never sort, so the order of
 * the input decides how much is dropped.
 */
#include "plot/TraceReduction.h"

#include <cstdint>

namespace tz4870 {

std::vector<DcPoint> ReducePolyline(const std::vector<DcPoint>& points) {
    std::vector<DcPoint> out;
    out.reserve(points.size());
    std::size_t i = 0;
    while (i < points.size()) {
        std::size_t end = i + 1;
        while (end < points.size() && points[end].x == points[i].x) ++end;
        if (end - i <= 4) {
            out.insert(out.end(), points.begin() + static_cast<std::ptrdiff_t>(i),
                       points.begin() + static_cast<std::ptrdiff_t>(end));
        } else {
            std::size_t low = i;
            std::size_t high = i;
            for (std::size_t k = i + 1; k < end; ++k) {
                // Strict comparisons keep the earliest of equal rows. Rows 5, 9, 2, 7, 6 give low
                // = 2 and high = 1, so 5, 9, 2, 6 come out.
                if (points[k].y < points[low].y) low = k;
                if (points[k].y > points[high].y) high = k;
            }
            out.push_back(points[i]);
            const std::size_t a = low < high ? low : high;
            const std::size_t b = low < high ? high : low;
            if (a != i && a != end - 1) out.push_back(points[a]);
            // The end points are pushed separately, so an extreme found there is skipped. If all
            // rows are equal, a and b are both i and just the first and last points remain.
            if (b != a && b != end - 1) out.push_back(points[b]);
            out.push_back(points[end - 1]);
        }
        i = end;
    }
    return out;
}

std::vector<DcPoint> DistinctPixels(const std::vector<DcPoint>& points, const DcRect& box) {
    std::vector<DcPoint> out;
    // Widened before subtracting, so that a box with far-apart edges cannot overflow 32 bits.
    const std::int64_t rows = static_cast<std::int64_t>(box.bottom) - box.top;
    if (rows <= 0 || box.right <= box.left) return out;
    // Row marks stamped with the number of the current column run, so that
    // nothing has to be cleared between runs.
    std::vector<std::uint32_t> seen(static_cast<std::size_t>(rows), 0);
    std::uint32_t run = 0;
    bool inRun = false;
    std::int32_t runX = 0;
    for (const DcPoint& p : points) {
        if (p.x < box.left || p.x >= box.right || p.y < box.top || p.y >= box.bottom) continue;
        // inRun is needed because the initial runX of 0 may be a real column. The run number
        // becomes 1 before the first lookup, so it cannot match the zeros in seen.
        if (!inRun || p.x != runX) {
            ++run;
            inRun = true;
            runX = p.x;
        }
        std::uint32_t& mark = seen[static_cast<std::size_t>(static_cast<std::int64_t>(p.y) - box.top)];
        if (mark == run) continue;
        mark = run;
        out.push_back(p);
    }
    return out;
}

}  // namespace tz4870
