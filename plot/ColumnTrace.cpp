#include "plot/ColumnTrace.h"

#include <algorithm>

namespace tz4870 {

namespace {

// Whether a point of the run [begin, end) at row `row` is left by a segment
// to a different row: only then does the run's own drawing paint that row
// when it is one of the run's extremes.
bool LeftFrom(const std::vector<DcPoint>& points, std::size_t begin, std::size_t end, std::int32_t row) {
    for (std::size_t i = begin; i + 1 < end; ++i) {
        if (points[i].y == row && points[i + 1].y != row) return true;
    }
    return false;
}

}  // namespace

void ColumnTrace::FindRuns(const std::vector<DcPoint>& points) {
    runs.clear();
    std::size_t i = 0;
    while (i < points.size()) {
        Run run;
        run.begin = i;
        std::int32_t lo = points[i].y;
        std::int32_t hi = lo;
        std::size_t end = i + 1;
        for (; end < points.size() && points[end].x == points[i].x; ++end) {
            lo = std::min(lo, points[end].y);
            hi = std::max(hi, points[end].y);
        }
        run.end = end;
        run.spanned = end - i >= kSpanRun;
        run.top = lo;
        run.bottom = hi;
        if (run.spanned && end == points.size()) {
            // No segment leaves the last run: an extreme reached only at its
            // end stays unpainted, as the polyline leaves its last point.
            if (!LeftFrom(points, i, end, lo)) ++run.top;
            if (!LeftFrom(points, i, end, hi)) --run.bottom;
        }
        runs.push_back(run);
        i = end;
    }
}

bool ColumnTrace::LinkHidden(const Run& from, const Run& to, DcPoint a, DcPoint b) const {
    // Wholly outside the clip: the line lies within the box of its ends.
    const std::int32_t left = std::min(a.x, b.x);
    const std::int32_t right = std::max(a.x, b.x);
    const std::int32_t top = std::min(a.y, b.y);
    const std::int32_t bottom = std::max(a.y, b.y);
    if (right < clip.left || left >= clip.right || bottom < clip.top || top >= clip.bottom) return true;
    // Between neighbouring spanned columns, within the rows both spans paint.
    if (!from.spanned || !to.spanned) return false;
    if (static_cast<std::int64_t>(right) - left != 1) return false;
    return top >= std::max(from.top, to.top) && bottom <= std::min(from.bottom, to.bottom);
}

void ColumnTrace::AddSegment(DcPoint a, DcPoint b) {
    if (stroke.empty() || !(stroke.back() == a)) {
        // A new stroke; the previous one (if any) has been flushed.
        stroke.assign({a, b});
        return;
    }
    stroke.push_back(b);
}

void ColumnTrace::Flush(DeviceContext& dc) {
    if (stroke.size() >= 2) dc.Polyline(stroke);
    stroke.clear();
}

void ColumnTrace::Draw(DeviceContext& dc, const std::vector<DcPoint>& points) {
    clip = dc.GetClipBox();
    FindRuns(points);
    stroke.clear();
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const Run& run = runs[r];
        const std::int32_t x = points[run.begin].x;
        if (run.spanned) {
            const std::int64_t top = std::max<std::int64_t>(run.top, clip.top);
            const std::int64_t bottom =
                std::min<std::int64_t>(run.bottom, static_cast<std::int64_t>(clip.bottom) - 1);
            if (x >= clip.left && x < clip.right && top <= bottom) {
                // Upright, so it paints every row from top to bottom, the end
                // one below left out.
                const DcPoint span[] = {DcPoint{x, static_cast<std::int32_t>(top)},
                                        DcPoint{x, static_cast<std::int32_t>(bottom + 1)}};
                dc.Polyline(span);
            }
        } else {
            for (std::size_t i = run.begin; i + 1 < run.end; ++i) {
                if (!(stroke.empty() || stroke.back() == points[i])) Flush(dc);
                AddSegment(points[i], points[i + 1]);
            }
        }
        if (r + 1 == runs.size()) break;
        const DcPoint a = points[run.end - 1];
        const DcPoint b = points[run.end];
        if (LinkHidden(run, runs[r + 1], a, b)) continue;
        if (!(stroke.empty() || stroke.back() == a)) Flush(dc);
        AddSegment(a, b);
    }
    Flush(dc);
}

}  // namespace tz4870
