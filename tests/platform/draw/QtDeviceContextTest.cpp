/*
 * Draws through QtDeviceContext into a small white image in memory and then samples or counts its
 * pixels. Render sets up image, painter and context and passes the context to the test's callback;
 * At and CountNotWhite read the result back. The tests share one pixel rule: a line leaves out its
 * end point, and rectangles and text cells leave out their right and bottom edges.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <functional>

#include "platform/draw/QtDeviceContext.h"

namespace tz4870 {

namespace {

constexpr ColorRef kWhite = MakeColorRef(255, 255, 255);
constexpr ColorRef kRed = MakeColorRef(255, 0, 0);
constexpr ColorRef kGreen = MakeColorRef(0, 255, 0);
constexpr ColorRef kBlue = MakeColorRef(0, 0, 255);

// Rebuilt with MakeColorRef so that a pixel compares directly with the colours given to the
// context.
ColorRef At(const QImage& image, int x, int y) {
    const QRgb rgb = image.pixel(x, y);
    return MakeColorRef(static_cast<std::uint8_t>(qRed(rgb)), static_cast<std::uint8_t>(qGreen(rgb)),
                        static_cast<std::uint8_t>(qBlue(rgb)));
}

QImage Render(const std::function<void(DeviceContext&)>& draw, int size = 60) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    {
        // The inner block ends the context before its painter is destroyed.
        QtDeviceContext dc(painter);
        draw(dc);
    }
    return image;
}

int CountNotWhite(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        // The comparison adds 0 or 1, and even a slightly tinted pixel counts, so soft edges would
        // spoil the exact counts expected below.
        for (int x = 0; x < image.width(); ++x) count += At(image, x, y) != kWhite;
    }
    return count;
}

struct LineCase {
    const char* name;
    DcPoint from;
    DcPoint to;
    // The larger of the horizontal and vertical distance: Shallow goes 18 across and 5 up, so it
    // paints 18 pixels.
    int painted;
};

class LineEndPixel : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineEndPixel, StartIsPaintedEndIsNot) {
    const LineCase& c = GetParam();
    // No pen is selected, so the lines also show that the default pen is visible on white.
    const QImage image = Render([&](DeviceContext& dc) {
        dc.MoveTo(c.from.x, c.from.y);
        dc.LineTo(c.to.x, c.to.y);
    });
    EXPECT_EQ(CountNotWhite(image), c.painted);
    EXPECT_EQ(At(image, c.to.x, c.to.y), kWhite);
    // The line without length starts on its own end point, which has to stay white.
    if (c.painted > 0) {
        EXPECT_NE(At(image, c.from.x, c.from.y), kWhite);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineEndPixel,
    ::testing::Values(LineCase{"Right", {2, 5}, {12, 5}, 10}, LineCase{"Left", {12, 5}, {2, 5}, 10},
                      LineCase{"Down", {5, 2}, {5, 9}, 7}, LineCase{"Up", {5, 9}, {5, 2}, 7},
                      LineCase{"Diagonal", {3, 3}, {9, 9}, 6}, LineCase{"DiagonalBack", {9, 9}, {3, 3}, 6},
                      LineCase{"Steep", {2, 2}, {5, 12}, 10}, LineCase{"Shallow", {20, 9}, {2, 4}, 18},
                      LineCase{"NoLength", {4, 4}, {4, 4}, 0}),
    [](const auto& info) { return info.param.name; });

TEST(QtDeviceContext, PolylinePaintsItsCornersButNotItsLastPoint) {
    const QImage image = Render([](DeviceContext& dc) {
        // The repeated last point adds a segment without length, which must not paint the end
        // after all.
        const DcPoint points[] = {{2, 2}, {10, 2}, {10, 8}, {10, 8}};
        dc.Polyline(points);
    });
    EXPECT_NE(At(image, 2, 2), kWhite);
    EXPECT_NE(At(image, 10, 2), kWhite);
    EXPECT_EQ(At(image, 10, 8), kWhite);
    // 8 pixels from x 2 to 9 along the top, then 6 from y 2 to 7 down the side; the corner is
    // counted once, in the second part.
    EXPECT_EQ(CountNotWhite(image), 8 + 6);

    const DcPoint single[] = {{20, 20}};
    EXPECT_EQ(CountNotWhite(Render([&](DeviceContext& dc) { dc.Polyline(single); })), 0);
}

TEST(QtDeviceContext, RectangleCoversLeftToRightMinusOneInAnyCornerOrder) {
    // The same rectangle with its corners swapped in both directions, then in the vertical one
    // only.
    for (const DcRect corners : {DcRect{5, 6, 15, 12}, DcRect{15, 12, 5, 6}, DcRect{5, 12, 15, 6}}) {
        const QImage image = Render([&](DeviceContext& dc) {
            dc.SelectPen(DcPen{DcPenStyle::Solid, kBlue});
            dc.SelectBrush(DcBrush{DcBrushStyle::Solid, kRed});
            dc.Rectangle(corners.left, corners.top, corners.right, corners.bottom);
        });
        // Columns 5 to 14 and rows 6 to 11, outline included.
        EXPECT_EQ(CountNotWhite(image), 10 * 6);
        EXPECT_EQ(At(image, 5, 6), kBlue);
        EXPECT_EQ(At(image, 14, 11), kBlue);
        EXPECT_EQ(At(image, 10, 9), kRed);
        EXPECT_EQ(At(image, 15, 9), kWhite);
        EXPECT_EQ(At(image, 10, 12), kWhite);
    }
    // With no height nothing is drawn, not even the outline.
    EXPECT_EQ(CountNotWhite(Render([](DeviceContext& dc) { dc.Rectangle(5, 20, 15, 20); })), 0);
}

TEST(QtDeviceContext, HatchFallsFromUpperLeftOverTheTextBackground) {
    const QImage image = Render([](DeviceContext& dc) {
        // This colour has to show up in the gaps between the hatch lines.
        dc.SetBkColor(kGreen);
        dc.SelectPen(DcPen{DcPenStyle::Solid, kBlue});
        dc.SelectBrush(DcBrush{DcBrushStyle::ForwardDiagonal, kRed});
        dc.Rectangle(0, 0, 40, 40);
    });
    int hatch = 0;
    // The outline lies on 0 and 39. Stopping at 37 keeps the neighbour at x + 1, y + 1 inside it
    // too.
    for (int y = 1; y < 38; ++y) {
        for (int x = 1; x < 38; ++x) {
            const ColorRef c = At(image, x, y);
            ASSERT_TRUE(c == kRed || c == kGreen) << x << "," << y;
            if (c != kRed) continue;
            ++hatch;
            // If the lower right neighbour of each red pixel is red as well, the lines fall from
            // the upper left.
            EXPECT_EQ(At(image, x + 1, y + 1), kRed) << x << "," << y;
        }
    }
    // A diagonal crosses at most 37 of the scanned pixels, so more than 76 takes at least three
    // lines.
    EXPECT_GT(hatch, 38 * 2);
}

TEST(QtDeviceContext, TextCellIsFilledWithTheBackgroundColour) {
    DcSize extent;
    const QImage image = Render([&](DeviceContext& dc) {
        dc.SelectFont(DcFont{80, "DejaVu Sans", false});
        // SetBkColor is not called here: the test relies on FillSolidRect leaving its colour
        // behind as the text background.
        dc.FillSolidRect(DcRect{0, 0, 1, 1}, kGreen);
        dc.SetTextColor(kBlue);
        extent = dc.TextExtent("W0");
        dc.TextOut(5, 7, "W0");
    });
    // With an empty extent the corner checks below would look at the wrong pixels.
    ASSERT_GT(extent.cx, 4);
    ASSERT_GT(extent.cy, 4);
    EXPECT_EQ(At(image, 5, 7), kGreen);
    EXPECT_EQ(At(image, 5 + extent.cx - 1, 7 + extent.cy - 1), kGreen);
    EXPECT_EQ(At(image, 5 + extent.cx, 7), kWhite);
    EXPECT_EQ(At(image, 5, 7 + extent.cy), kWhite);
    EXPECT_EQ(At(image, 4, 7), kWhite);
}

TEST(QtDeviceContext, RotatedTextClimbsFromItsAnchorWithTheCellToTheRight) {
    DcSize extent;
    const int x0 = 10;
    const int y0 = 50;
    const QImage image = Render([&](DeviceContext& dc) {
        dc.SetBkColor(kGreen);
        dc.SelectFont(DcFont{80, "DejaVu Sans", true});
        // Measured along the text even when it is rotated: cx is the climb up the image and cy the
        // width to the right.
        extent = dc.TextExtent("Volts");
        dc.TextOut(x0, y0, "Volts");
    });
    // Keeps the topmost check, at y0 - extent.cx - 1, inside the image: with a cx of 49 it is row
    // 0.
    ASSERT_LT(extent.cx, y0);
    // The anchor is the cell's lower left corner and its row is left out: the cell covers rows y0
    // - cx to y0 - 1 and columns x0 to x0 + cy - 1.
    EXPECT_EQ(At(image, x0, y0 - 1), kGreen);
    EXPECT_EQ(At(image, x0 + extent.cy - 1, y0 - extent.cx), kGreen);
    EXPECT_EQ(At(image, x0, y0), kWhite);
    EXPECT_EQ(At(image, x0 - 1, y0 - 1), kWhite);
    EXPECT_EQ(At(image, x0 + extent.cy, y0 - 1), kWhite);
    EXPECT_EQ(At(image, x0, y0 - extent.cx - 1), kWhite);
}

TEST(QtDeviceContext, MissingFaceFallsBackToDejaVuSansAtTheDeviceResolution) {
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    QtDeviceContext dc(painter);
    dc.SelectFont(DcFont{80, "No Such Face Anywhere", false});
    const DcSize missing = dc.TextExtent("000.000W");
    const int missingAscent = dc.TextAscent();
    dc.SelectFont(DcFont{80, "DejaVu Sans", false});
    EXPECT_EQ(missing, dc.TextExtent("000.000W"));
    EXPECT_EQ(missingAscent, dc.TextAscent());

    QFont expected("DejaVu Sans");
    // Font heights are in tenths of a point, 720 to the inch. At 96 pixels per inch 80 gives
    // 10.67, cut to 10 pixels.
    expected.setPixelSize(80 * dc.PixelsPerInchY() / 720);
    EXPECT_EQ(dc.TextAscent(), QFontMetrics(expected, &image).ascent());
}

TEST(QtDeviceContext, ViewportOriginShiftsDrawingAndClipStaysInDevicePixels) {
    DcRect boxBefore;
    DcRect boxClipped;
    const QImage image = Render([&](DeviceContext& dc) {
        // The call returns the previous origin.
        EXPECT_EQ(dc.SetViewportOrigin(DcPoint{10, 10}), (DcPoint{0, 0}));
        boxBefore = dc.GetClipBox();
        // Given in device pixels, but read back relative to the origin: 12, 14, 20, 22 less 10 is
        // 2, 4, 10, 12.
        dc.SelectClipRect(DcRect{12, 14, 20, 22});
        boxClipped = dc.GetClipBox();
        // Covers the whole image, so only the clip limits it to 8 x 8 pixels.
        dc.FillSolidRect(DcRect{-10, -10, 50, 50}, kRed);
        // The pixel drawn next lands on device 10, 10, outside the first clip, so the clip has to
        // be widened before it.
        dc.SelectClipRect(DcRect{0, 0, 60, 60});
        dc.SetPixel(0, 0, kBlue);
    });
    EXPECT_EQ(boxBefore, (DcRect{-10, -10, 50, 50}));
    EXPECT_EQ(boxClipped, (DcRect{2, 4, 10, 12}));
    EXPECT_EQ(CountNotWhite(image), 8 * 8 + 1);
    EXPECT_EQ(At(image, 12, 14), kRed);
    EXPECT_EQ(At(image, 19, 21), kRed);
    EXPECT_EQ(At(image, 10, 10), kBlue);
}

}  // namespace

}  // namespace tz4870
