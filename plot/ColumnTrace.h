#pragma once

#include <cstdint>
#include <vector>

#include "platform/draw/DeviceContext.h"

namespace tz4870 {

// Paints exactly the pixels that the polyline through a trace's points
// paints, writing far fewer of them when many points share a pixel column.
//
// The points are ordered by x (a trace always is). The polyline's picture is
// the union of its segments, each painting its pixels without its end point
// (the surface's rule). Within a column run (consecutive points of one x)
// the segments are upright and, joined, paint every row from the run's
// lowest to its highest point; the only row of that span they may leave out
// is the run's last point when it is an extreme that the run reaches only at
// its very end, and the segment leaving the run paints that one. So a run of
// three or more points is painted as one upright span of its rows, and a
// segment between two neighbouring columns whose rows both spans already
// cover is not drawn at all (a line lies within the box of its end points).
// Runs of one or two points and every other segment are drawn as they are.
// For the last run, which no segment leaves, the span leaves out whatever
// extreme its own segments leave out.
//
// The spans are upright lines, so that a vector surface (a PDF) gets lines
// too. Everything is drawn with the pen the caller has selected.
class ColumnTrace {
  public:
    void Draw(DeviceContext& dc, const std::vector<DcPoint>& points);

    // Runs of at least this many points are drawn as spans.
    static constexpr std::size_t kSpanRun = 3;

  private:
    struct Run {
        std::size_t begin = 0;
        std::size_t end = 0;
        // The rows the span of a spanned run paints (none when top > bottom).
        std::int64_t top = 0;
        std::int64_t bottom = -1;
        bool spanned = false;
    };

    void FindRuns(const std::vector<DcPoint>& points);
    bool LinkHidden(const Run& from, const Run& to, DcPoint a, DcPoint b) const;
    void AddSegment(DcPoint a, DcPoint b);
    void Flush(DeviceContext& dc);

    std::vector<Run> runs;
    std::vector<DcPoint> stroke;
    DcRect clip;
};

}  // namespace tz4870
