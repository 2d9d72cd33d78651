/*
 * Paints a vertical line with two caps for each bounded point, placed through the shared MapCoords
 * state and then the given view. That state must already hold the mapping of the plot being drawn.
 */
#include "plot/ErrorBars.h"

#include <algorithm>
#include <cmath>

#include "plot/MapCoords.h"

namespace tz4870 {

void DrawErrorBars(DeviceContext& dc, const View& view, const std::vector<double>& x,
                   const std::vector<std::pair<double, double>>& bounds, ColorRef color) {
    using MapCoords::Truncate;
    const MapState& state = MapCoords::State();
    const DcPen old = dc.SelectPen(DcPen{DcPenStyle::Solid, color});
    const std::size_t n = std::min(x.size(), bounds.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto [low, high] = bounds[i];
        // Truncate turns NaN into 0, which is a real device row, so a missing end has to be caught
        // before it is mapped.
        if (std::isnan(low) || std::isnan(high)) continue;
        const std::int32_t px = Truncate(state.left + ViewX(view, MapCoords::MapXValue(x[i])));
        const std::int32_t bottom = Truncate(state.height - ViewY(view, MapCoords::MapYValue(low)));
        const std::int32_t top = Truncate(state.height - ViewY(view, MapCoords::MapYValue(high)));
        // A line leaves its end pixel unpainted: each line runs one past
        // the pixel it must reach.
        dc.MoveTo(px, bottom);
        dc.LineTo(px, top - 1);
        for (const std::int32_t y : {bottom, top}) {
            // With kErrorBarCap at 3 and px at 100, the cap covers pixels 97 to 103. Equal ends
            // put both caps on one row.
            dc.MoveTo(px - kErrorBarCap, y);
            dc.LineTo(px + kErrorBarCap + 1, y);
        }
    }
    dc.SelectPen(old);
}

}  // namespace tz4870
