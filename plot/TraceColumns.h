#pragma once

#include <cstdint>
#include <vector>

#include "platform/draw/DeviceContext.h"
#include "plot/View.h"

namespace tz4870 {

// The points that drawing a trace column by column (ColumnTrace) needs,
// found without mapping every sample to the screen on every tick.
//
// Which pixel column each sample falls in depends only on the x mapping and
// the view, so the columns are kept until those change. Within a column the
// mapping of a value to a row never reverses its order, so the rows of the
// lowest and highest value are the column's lowest and highest rows: a column
// of three or more samples (other than the last column) is given as its
// first, its two extreme and its last point, found by a plain scan of the
// values, and only those are mapped. The other columns, and the last one,
// whose own extremes ColumnTrace looks into, are given point by point.
// ColumnTrace then paints exactly what the polyline through every sample
// paints. The mapping is MapCoords' present one and the view's, value by
// value as MapXY, ApplyView and ToPoints map them.
class TraceColumns {
  public:
    // xs and ys of one length; xs as the line plot keeps them (1, 2, ...).
    const std::vector<DcPoint>& Points(const std::vector<double>& xs, const std::vector<double>& ys,
                                       const View& view);

  private:
    struct Key {
        double left = 0.0;
        double width = 0.0;
        double xMin = 0.0;
        double xScale = 0.0;
        double zoomX = 0.0;
        double panX = 0.0;
        std::int32_t pixelWidth = 0;
        std::size_t count = 0;
        bool operator==(const Key&) const = default;
    };

    void FindColumns(const std::vector<double>& xs, const View& view);
    void AddAll(std::size_t begin, std::size_t end, const std::vector<double>& ys, const View& view);

    Key key;
    bool known = false;
    // The device x of every sample, and where each column's run begins.
    std::vector<std::int32_t> columnX;
    std::vector<std::size_t> runStarts;
    std::vector<DcPoint> points;
};

}  // namespace tz4870
