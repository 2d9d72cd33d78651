#include <gtest/gtest.h>

#include "controls/DialogUnits.h"

namespace {

TEST(DialogUnits, RoundsLikeTheDialogManager) {
    EXPECT_EQ(dlu::ToPixelsX(1), 2);  // 1.5
    EXPECT_EQ(dlu::ToPixelsY(1), 2);  // 1.625
    EXPECT_EQ(dlu::ToPixelsY(3), 5);  // 4.875
    EXPECT_EQ(dlu::ToPixelsX(555), 833);
    EXPECT_EQ(dlu::ToPixelsY(301), 489);
    EXPECT_EQ(dlu::ToPixelsX(-1), -2);
}

// Neighbours in dialog units stay neighbours in pixels: the width comes from
// the converted corners.
TEST(DialogUnits, RectanglesConvertTheirCorners) {
    const QRect left = dlu::ToPixels(13, 51, 21, 14);
    const QRect right = dlu::ToPixels(34, 51, 21, 14);
    EXPECT_EQ(left, QRect(20, 83, 31, 23));
    EXPECT_EQ(left.right() + 1, right.left());
}

}  // namespace
