/*
 * Checks the zoom and pan arithmetic on pixel positions. ApplyView moves the positions in place,
 * and ClipTicks does the same before it drops those outside the area and returns how many fell
 * below zero on each axis.
 */
#include <gtest/gtest.h>

#include "plot/View.h"

namespace tz4870 {

namespace {

// The defaults give a view that changes nothing, so a test names just what it varies.
View AreaOf(std::int32_t width, std::int32_t height, double zoomX = 1, double zoomY = 1, double panX = 0,
            double panY = 0) {
    View view;
    view.zoomX = zoomX;
    view.zoomY = zoomY;
    view.panX = panX;
    view.panY = panY;
    view.pixelWidth = width;
    view.pixelHeight = height;
    return view;
}

TEST(ApplyView, ZoomsAboutTheCentreAndPans) {
    std::vector<double> xs{0, 200, 400};
    std::vector<double> ys{0, 100, 200};
    // The pan is subtracted before zooming, so a pan of 50 at zoom 2 shifts a position by 100
    // pixels.
    ApplyView(AreaOf(400, 200, 2, 4, 50, -10), xs, ys);
    // x' = 200 + (x - 200 - 50) * 2; y' = 100 + (y - 100 + 10) * 4.
    EXPECT_EQ(xs, (std::vector<double>{-300, 100, 500}));
    EXPECT_EQ(ys, (std::vector<double>{-260, 140, 540}));

    std::vector<double> same{3, 7};
    std::vector<double> none;
    ApplyView(AreaOf(400, 200), same, none);
    EXPECT_EQ(same, (std::vector<double>{3, 7}));
}

// Both edges belong to the area: 0 and 300 stay, while 300.5 goes uncounted. Positions are not
// rounded first, so -0.5 counts as below.
TEST(ClipTicks, DropsTicksOutsideCountingOnlyThoseBelow) {
    std::vector<double> xs{-10, 0, 150, 300, 300.5, 400};
    std::vector<double> ys{-1, -0.5, 0, 100};
    const auto [belowX, belowY] = ClipTicks(AreaOf(300, 100), xs, ys);
    EXPECT_EQ(belowX, 1);
    EXPECT_EQ(belowY, 2);
    EXPECT_EQ(xs, (std::vector<double>{0, 150, 300}));
    EXPECT_EQ(ys, (std::vector<double>{0, 100}));
}

TEST(ClipTicks, AppliesTheViewBeforeClipping) {
    // At zoom 2 about the centre 100, ticks at 0 .. 200 map to -100 .. 300.
    std::vector<double> xs{0, 50, 100, 150, 200};
    std::vector<double> ys;
    const auto [belowX, belowY] = ClipTicks(AreaOf(200, 100, 2, 1, 25), xs, ys);
    // x' = 100 + (x - 125) * 2: -150, -50, 50, 150, 250.
    EXPECT_EQ(belowX, 2);
    EXPECT_EQ(belowY, 0);
    EXPECT_EQ(xs, (std::vector<double>{50, 150}));
}

}  // namespace

}  // namespace tz4870
