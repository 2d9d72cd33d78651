/*
 * Checks the linear mapping from data values to device points. SetMapping stores one mapping that
 * later MapCoords calls share, so each test that maps values sets its own first. MapXY, MapX and
 * MapY scale values into distances from the lower left of the area; ToPoints then adds the left
 * edge, flips y and truncates to whole pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "acquisition/Exceptions.h"
#include "plot/MapCoords.h"

namespace tz4870 {

namespace {

TEST(MapCoords, MapsRangeOntoTheAreaWithYUpward) {
    MapCoords::SetMapping(50, 400, 200, -10, 30, 0, 100);
    EXPECT_DOUBLE_EQ(MapCoords::State().xScale, 10.0);
    EXPECT_DOUBLE_EQ(MapCoords::State().yScale, 2.0);
    std::vector<double> xs;
    std::vector<double> ys;
    MapCoords::MapXY({-10, 0, 30}, {0, 50, 100}, xs, ys);
    EXPECT_EQ(xs, (std::vector<double>{0, 100, 400}));
    EXPECT_EQ(ys, (std::vector<double>{0, 100, 200}));
    // ToPoints adds the left edge 50 to x and subtracts y from the height 200, so (100, 100)
    // becomes (150, 100).
    const std::vector<DcPoint> points = MapCoords::ToPoints(xs, ys);
    EXPECT_EQ(points, (std::vector<DcPoint>{{50, 200}, {150, 100}, {450, 0}}));
}

TEST(MapCoords, DegenerateRangeCollapsesOntoTheMiddle) {
    for (const double span : {0.0, 1e-25, -1e-25}) {
        MapCoords::SetMapping(0, 300, 120, 5, 5 + span, 7, 7 + span);
        EXPECT_EQ(MapCoords::State().xScale, 0.0);
        EXPECT_EQ(MapCoords::State().yScale, 0.0);
        std::vector<double> xs;
        std::vector<double> ys;
        MapCoords::MapXY({-1000, 5, 1e9}, {0, 7, 3}, xs, ys);
        // With a scale of 0 the input no longer matters: each value lands at half the extent, 300
        // / 2 and 120 / 2.
        EXPECT_EQ(xs, (std::vector<double>{150, 150, 150}));
        EXPECT_EQ(ys, (std::vector<double>{60, 60, 60}));
    }
}

TEST(MapCoords, UnequalLengthsRaiseAndLeaveTheOutputs) {
    MapCoords::SetMapping(0, 100, 100, 0, 1, 0, 1);
    std::vector<double> xs{42};
    std::vector<double> ys{43};
    try {
        MapCoords::MapXY({1, 2, 3}, {1, 2}, xs, ys);
        FAIL() << "no LogicError";
    } catch (const LogicError& e) {
        EXPECT_STREQ(e.what(), "Expected x and y same size");
        EXPECT_STREQ(e.SourceName(), "MapCoords");
        EXPECT_EQ(e.LineNumber(), 54);
    }
    // A failed call must leave the old contents as they were.
    EXPECT_EQ(xs, std::vector<double>{42});
    EXPECT_EQ(ys, std::vector<double>{43});

    // Two empty inputs count as equal in length, and MapXY replaces the old contents where MapX
    // and MapY append.
    MapCoords::MapXY({}, {}, xs, ys);
    EXPECT_TRUE(xs.empty());
    EXPECT_TRUE(ys.empty());
}

TEST(MapCoords, MapXAndMapYAppend) {
    MapCoords::SetMapping(0, 100, 50, 0, 10, 0, 10);
    std::vector<double> out{-1};
    MapCoords::MapX({1, 2}, out);
    EXPECT_EQ(out, (std::vector<double>{-1, 10, 20}));
    MapCoords::MapY({2}, out);
    EXPECT_EQ(out, (std::vector<double>{-1, 10, 20, 10}));
}

TEST(MapCoords, DevicePointsTruncateTowardZero) {
    MapCoords::SetMapping(0, 100, 10.5, 0, 1, 0, 1);
    const std::vector<DcPoint> points = MapCoords::ToPoints({2.7, -2.7, 0.0}, {0.0, 12.9, 0.6});
    // 10.5 - 12.9 = -2.4 gives -2; rounding down would give -3.
    EXPECT_EQ(points, (std::vector<DcPoint>{{2, 10}, {-2, -2}, {0, 9}}));
}

TEST(MapCoords, TruncateStaysDefinedBeyondTheIntegerRange) {
    // Casting NaN or a double beyond the int32 range is undefined in C++, so Truncate clamps to
    // the nearest limit and turns NaN into 0.
    EXPECT_EQ(MapCoords::Truncate(1e300), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(MapCoords::Truncate(-1e300), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(MapCoords::Truncate(std::nan("")), 0);
    EXPECT_EQ(MapCoords::Truncate(-0.99), 0);
}

}  // namespace

}  // namespace tz4870
