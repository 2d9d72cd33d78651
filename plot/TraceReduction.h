#pragma once

#include <vector>

#include "platform/draw/DeviceContext.h"

namespace tz4870 {

// Thinning of a trace that holds more points than its plot has pixel
// columns, so that drawing costs in proportion to the columns and not to the
// samples.

// Within every run of consecutive points in one pixel column only the first,
// the lowest, the highest and the last are kept, in their original order.
// The polyline through the result paints the column span and the links to
// the neighbouring columns as the full polyline does; runs of four points or
// fewer are kept whole, so a trace with at most one point per column comes
// back unchanged.
std::vector<DcPoint> ReducePolyline(const std::vector<DcPoint>& points);

// The points inside the box (right and bottom exclusive), each pixel once, in
// the order of first appearance. Consecutive points in one column are checked
// against each other; points of a column that the trace has left and comes
// back to are kept again, which a trace ordered by x never does.
std::vector<DcPoint> DistinctPixels(const std::vector<DcPoint>& points, const DcRect& box);

}  // namespace tz4870
