#include <gtest/gtest.h>

#include <QFontMetrics>

#include "ui/DialogUnits.h"

namespace tz4870 {

namespace {

TEST(DialogUnits, RoundsLikeTheDialogManager) {
    constexpr DialogUnits units = DialogUnits::Standard();
    EXPECT_EQ(units.X(1), 2);  // 1.5
    EXPECT_EQ(units.Y(1), 2);  // 1.625
    EXPECT_EQ(units.Y(3), 5);  // 4.875
    EXPECT_EQ(units.X(555), 833);
    EXPECT_EQ(units.Y(301), 489);
    EXPECT_EQ(units.X(-1), -2);
}

// Neighbours in dialog units stay neighbours in pixels: the width comes from
// the converted corners.
TEST(DialogUnits, RectanglesConvertTheirCorners) {
    const DialogUnits units = DialogUnits::Standard();
    const QRect left = units.Rect(13, 51, 21, 14);
    const QRect right = units.Rect(34, 51, 21, 14);
    EXPECT_EQ(left, QRect(20, 83, 31, 23));
    EXPECT_EQ(left.right() + 1, right.left());
}

// A larger font gives larger units, in proportion to its letters.
TEST(DialogUnits, MeasuredFromTheFont) {
    QFont small;
    small.setPixelSize(10);
    QFont large = small;
    large.setPixelSize(20);
    const DialogUnits smallUnits(small);
    const DialogUnits largeUnits(large);
    EXPECT_EQ(smallUnits.BaseY(), QFontMetrics(small).height());
    const int letters = QFontMetrics(small).horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    EXPECT_NEAR(smallUnits.BaseX(), letters / 52.0, 0.5);
    EXPECT_GT(largeUnits.BaseX(), smallUnits.BaseX());
    EXPECT_GT(largeUnits.Y(100), smallUnits.Y(100));
}

}  // namespace

}  // namespace tz4870
