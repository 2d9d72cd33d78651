#pragma once

#include <utility>
#include <vector>

#include "platform/draw/DeviceContext.h"
#include "plot/View.h"

namespace tz4870 {

// One vertical bar per point from its low to its high value, with a short
// cap across each end, through the mapping the plot's axes set and the
// plot's zoom and pan: `bounds[i]` (low, high) belongs at `x[i]`. A point
// without bounds (shorter `bounds`, or a NaN end) gets no bar.
void DrawErrorBars(DeviceContext& dc, const View& view, const std::vector<double>& x,
                   const std::vector<std::pair<double, double>>& bounds, ColorRef color);

// Pixels of a cap on each side of its bar.
inline constexpr std::int32_t kErrorBarCap = 3;

}  // namespace tz4870
