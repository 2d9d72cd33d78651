/*
 * Checks how a plot panel turns mouse input into zoom and pan, which cursor it shows and when it
 * draws again. Most tests use a plot with a fixed area, so that the expected view can be worked
 * out from pixel positions; one compares real line plots pixel by pixel. Zoom and pan live in the
 * plot's view, which the panel changes and the tests read or preset. The area is known only after
 * the axes have been drawn, so the panel has to be shown before a gesture is sent. Pan is measured
 * in pixels of the unzoomed picture, with up and right positive.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPixmap>
#include <QTest>

#include "acquisition/Exceptions.h"
#include "platform/draw/QtDeviceContext.h"
#include "plot/LinePlot.h"
#include "plot/Plot.h"
#include "ui/PlotPanel.h"

namespace tz4870 {

namespace {

// A plot whose area is fixed: 40 pixels of margin on the left, 30 below, so
// that a panel of 440 x 230 has a plot area of 400 x 200 whose top is the
// panel's top. It counts how often its axes and its data are drawn.
class AreaPlot final : public Plot {
  public:
    int dataDraws = 0;
    int axesDraws = 0;

    // The samples are ignored; all that matters to the panel is that new data marks the plot
    // dirty.
    void SetData(const std::vector<double>&) override { dirty = true; }
    void DrawAxes(DeviceContext&, bool) override {
        ++axesDraws;
        // The area is set here, as a side effect of drawing the axes, so until the first draw the
        // panel has no area to relate a click to.
        view.pixelLeft = 40;
        view.pixelWidth = lastWidth - 40;
        view.pixelHeight = lastHeight - 30;
    }
    void DrawData(DeviceContext&, bool) override { ++dataDraws; }
};

// Panel points of plot-area coordinates (u right, v up).
QPoint At(int u, int v) {
    // Widget rows grow downwards while v grows upwards; row 200 is the bottom of the area. The
    // centre At(200, 100) is therefore panel point (240, 100).
    return QPoint(40 + u, 200 - v);
}
const QPoint kCentre = At(200, 100);

class PlotPanelTest : public testing::Test {
  protected:
    PlotPanelTest() {
        panel.resize(440, 230);
        panel.show();
        // Waits for the first paint, which sets the plot area. EXPECT is used because a fatal
        // assertion cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&panel));
        // Clears what the first showing may have left, so that a test can tell whether a gesture
        // set the flag.
        plot.dirty = false;
    }

    void Press(QPoint at) { QTest::mousePress(&panel, Qt::LeftButton, {}, at); }
    void Release(QPoint at) { QTest::mouseRelease(&panel, Qt::LeftButton, {}, at); }
    void Move(QPoint to) {
        // A move has no button of its own; the held left button is given in the state argument,
        // which is what makes it a drag.
        QMouseEvent move(QEvent::MouseMove, to, panel.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&panel, &move);
    }
    void Click(QPoint at) {
        Press(at);
        Release(at);
    }
    void Drag(QPoint from, QPoint to) {
        Press(from);
        Move(to);
        Release(to);
    }
    // As the window system delivers it: the first click, then the double
    // click in place of the second press.
    void DoubleClick(QPoint at) {
        Click(at);
        QTest::mouseDClick(&panel, Qt::LeftButton, {}, at);
        Release(at);
    }
    void ExpectView(double zoomX, double zoomY, double panX, double panY) {
        EXPECT_DOUBLE_EQ(plot.view.zoomX, zoomX);
        EXPECT_DOUBLE_EQ(plot.view.zoomY, zoomY);
        EXPECT_DOUBLE_EQ(plot.view.panX, panX);
        EXPECT_DOUBLE_EQ(plot.view.panY, panY);
    }

    // Declared before the panel that holds its address, so it is constructed first and destroyed
    // last.
    AreaPlot plot;
    PlotPanel panel{&plot};
};

TEST(PlotPanelConstruction, NullPlotIsRefused) {
    try {
        PlotPanel panel(nullptr);
        FAIL() << "a panel without a plot was made";
    } catch (const RuntimeException& error) {
        EXPECT_STREQ(error.what(), "Must provide non-null plot");
        EXPECT_STREQ(error.SourceName(), "PlotPanel");
        // The exception carries the place it was thrown from, and this number is compared exactly.
        EXPECT_EQ(error.LineNumber(), 22);
    }
}

TEST_F(PlotPanelTest, ZoomInClicksCentreAndStepTheZoom) {
    panel.SetMouseMode(true, false, false);
    Click(kCentre);
    // A click adds 0.25 to the zoom, so two clicks give 1.5 and not 1.25 x 1.25. The second click
    // lies 40 pixels right of the centre, which is 32 at the zoom in force before the step.
    ExpectView(1.25, 1.25, 0, 0);
    Click(kCentre + QPoint(40, 0));
    // 40 / 1.25, well inside the limit of 0.5 x (400 - 400 / 1.5).
    ExpectView(1.5, 1.5, 32, 0);
    EXPECT_TRUE(plot.dirty);
}

TEST_F(PlotPanelTest, ZoomInGestures) {
    const struct {
        const char* name;
        QPoint from;
        QPoint to;
        double zoomX, zoomY, panX, panY;
    } cases[] = {
        // The rectangle's centre (100, 125) becomes the view's centre.
        {"rectangle 100 x 50", At(50, 150), At(150, 100), 4, 4, -100, 25},
        {"dragged the other way", At(150, 100), At(50, 150), 4, 4, -100, 25},
        // No height: the vertical zoom divides by the smallest height, 2.
        {"horizontal only", At(50, 100), At(150, 100), 4, 100, -100, 0},
        // One pixel each way is a click; (100 + 99) / 2 is 99, one below the
        // centre.
        {"one pixel is a click", At(200, 100), At(201, 99), 1.25, 1.25, 0, -1},
        // A rectangle reaching past the area's left edge: its centre would
        // need a pan of -190, held at 0.5 x (400 - 400 / 4) = 150 so that
        // nothing beyond the data shows.
        {"past the area's edge", QPoint(0, 50), At(60, 100), 4, 4, -150, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each gesture is worked out from the unzoomed view, so what the previous case left has to
        // be undone.
        plot.ResetView();
        panel.SetMouseMode(true, false, false);
        Drag(c.from, c.to);
        ExpectView(c.zoomX, c.zoomY, c.panX, c.panY);
    }
}

// In any mouse mode, a wheel notch zooms by 1.25 about the pointer: the data
// point under it stays under it; out again, the view never goes below 1.
TEST_F(PlotPanelTest, TheWheelZoomsAboutThePointer) {
    const auto wheel = [this](QPoint at, int notches) {
        // 120 is the angle that Qt reports for one notch of an ordinary wheel.
        QWheelEvent event(at, panel.mapToGlobal(at), {}, QPoint(0, 120 * notches), Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&panel, &event);
    };
    const QPoint pointer = At(300, 150);  // 100 right of and 50 above the centre
    wheel(pointer, 1);
    // pan = 100 - 100 / 1.25 and 50 - 50 / 1.25: the point stays put.
    ExpectView(1.25, 1.25, 20, 10);
    EXPECT_TRUE(plot.dirty);
    // Wheel steps multiply, unlike clicks: 1.25 x 1.25 = 1.5625. The pan follows as 100 - 100 /
    // 1.5625 = 36 and 50 - 50 / 1.5625 = 18.
    wheel(pointer, 1);
    ExpectView(1.5625, 1.5625, 36, 18);
    // Two notches already lead back to 1; the third is held there. At zoom 1 the pan limit is 0.5
    // x (400 - 400) = 0, so the pan ends at exactly 0.
    wheel(pointer, -3);
    ExpectView(1, 1, 0, 0);
}

TEST_F(PlotPanelTest, ZoomOut) {
    panel.SetMouseMode(false, true, false);
    // Already at zoom 1, so the view stays as it is, and the click away from the centre cannot pan
    // because the limit there is 0.
    Click(At(300, 20));
    ExpectView(1, 1, 0, 0);

    plot.view.zoomX = plot.view.zoomY = 3;
    Click(At(240, 100));
    // 40 / 3 to the right, then zoom 2.75 whose limit is 0.5 x (400 - 400 / 2.75).
    ExpectView(2.75, 2.75, 40.0 / 3.0, 0);
}

TEST_F(PlotPanelTest, PanFollowsThePointerWithinLimits) {
    panel.SetMouseMode(false, false, true);
    // Nothing moves at zoom 1, since the whole picture is already in view.
    Drag(kCentre, kCentre + QPoint(-100, 30));
    ExpectView(1, 1, 0, 0);

    plot.view.zoomX = plot.view.zoomY = 2;
    Press(kCentre);
    // The picture follows the pointer, so the view's centre goes the other way: 60 pixels left at
    // zoom 2 pans 30 to the right, and 20 down pans 10 up.
    Move(kCentre + QPoint(-60, 20));
    // The picture moves while the button is held.
    ExpectView(2, 2, 30, 10);
    // 400 pixels at zoom 2 would pan 200, but the limit is 0.5 x (400 - 400 / 2) = 100.
    Move(kCentre + QPoint(-400, 20));
    ExpectView(2, 2, 100, 10);
    Release(kCentre + QPoint(-400, 20));
    ExpectView(2, 2, 100, 10);
    // Starts from the pan of (100, 10) that the last drag left. 100 - 250 and 10 - 250 both pass
    // their limits, which are 100 across and 50 up and down.
    Drag(kCentre, kCentre + QPoint(500, -500));
    ExpectView(2, 2, -100, -50);
}

TEST_F(PlotPanelTest, DoubleClickResetsOnlyInAMode) {
    plot.view.zoomX = 2;
    plot.view.panX = 30;
    DoubleClick(kCentre);
    ExpectView(2, 1, 30, 0);

    panel.SetMouseMode(true, false, false);
    // The first click of the pair zooms in and pans; the double click has to undo that, and the
    // release after it must not zoom again.
    DoubleClick(At(300, 20));
    ExpectView(1, 1, 0, 0);
}

TEST_F(PlotPanelTest, ButtonWithoutModeDoesNothing) {
    Drag(At(10, 10), At(300, 150));
    ExpectView(1, 1, 0, 0);
    EXPECT_FALSE(plot.dirty);
    // The panel starts with a dark background, hence the white crosshair.
    EXPECT_EQ(panel.CursorId(), PlotPanel::kWhiteCrosshair);
}

TEST_F(PlotPanelTest, BackgroundBrightnessChoosesCursors) {
    const struct {
        Color back;
        bool light;
    } backs[] = {{Color(128, 128, 128), true},
                 {Color(127, 128, 128), true},
                 {Color(127, 127, 128), false},
                 {Color(0, 0, 0), false},
                 {Color(192, 192, 192), true}};
    struct Mode {
        bool zoomIn, zoomOut, pan;
        int light, dark;
    };
    const Mode modes[] = {{false, false, false, PlotPanel::kBlackCrosshair, PlotPanel::kWhiteCrosshair},
                          {true, false, false, PlotPanel::kBlackZoomIn, PlotPanel::kWhiteZoomIn},
                          {false, true, false, PlotPanel::kBlackZoomOut, PlotPanel::kWhiteZoomOut},
                          {false, false, true, PlotPanel::kOpenHand, PlotPanel::kOpenHand}};
    for (const auto& b : backs) {
        panel.SetColors(b.back, Color(1, 2, 3), Color(4, 5, 6), Color(7, 8, 9));
        EXPECT_EQ(panel.LightBackground(), b.light);
        for (const Mode& m : modes) {
            panel.SetMouseMode(m.zoomIn, m.zoomOut, m.pan);
            EXPECT_EQ(panel.CursorId(), b.light ? m.light : m.dark);
        }
    }
}

TEST_F(PlotPanelTest, PanCursorClosesWhileDragging) {
    panel.SetMouseMode(false, false, true);
    Press(kCentre);
    // The hand closes on the press itself, before the pointer has moved.
    EXPECT_EQ(panel.CursorId(), PlotPanel::kClosedHand);
    Release(kCentre);
    EXPECT_EQ(panel.CursorId(), PlotPanel::kOpenHand);
}

TEST(PlotPanelCursors, ImagesAreThirtyTwoSquareWithTheirHotSpots) {
    const struct {
        int id;
        QPoint hotSpot;
    } cursors[] = {{136, {15, 16}}, {137, {15, 16}}, {167, {15, 17}}, {168, {15, 17}},
                   {171, {11, 12}}, {172, {11, 12}}, {173, {11, 12}}, {174, {11, 12}}};
    for (const auto& c : cursors) {
        SCOPED_TRACE(c.id);
        const QCursor cursor = PlotPanel::LoadCursor(c.id);
        // Stops here if the cursor is a standard shape, as that has no pixmap for the checks
        // below.
        ASSERT_EQ(cursor.shape(), Qt::BitmapCursor);
        EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32));
        EXPECT_EQ(cursor.hotSpot(), c.hotSpot);
        // Only black, white and clear, as a monochrome cursor has.
        const QImage image = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const QRgb pixel = image.pixel(x, y);
                EXPECT_TRUE(qAlpha(pixel) == 0 || pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255));
            }
        }
    }
}

TEST_F(PlotPanelTest, PictureIsRedrawnOnlyWhenDirtyOrResized) {
    // Counted from here, because the number of paints during showing depends on the window system.
    const int atStart = plot.dataDraws;
    panel.repaint();
    panel.repaint();
    EXPECT_EQ(plot.dataDraws, atStart);

    plot.dirty = true;
    // repaint() paints before it returns, so the counter can be read on the next line.
    panel.repaint();
    EXPECT_EQ(plot.dataDraws, atStart + 1);
    EXPECT_FALSE(plot.dirty);
    panel.repaint();
    EXPECT_EQ(plot.dataDraws, atStart + 1);

    panel.resize(500, 300);
    // One resize costs a single data draw, although the plot was not marked dirty.
    EXPECT_EQ(plot.dataDraws, atStart + 2);
    EXPECT_FALSE(plot.dirty);
}

TEST_F(PlotPanelTest, AxesAreRedrawnOnlyWhenTheyChange) {
    const int atStart = plot.axesDraws;
    for (int tick = 0; tick < 3; ++tick) {
        // New data alone draws the data again over the kept axes. A change of colours, view or
        // size, tried one at a time below, costs one axes draw each.
        plot.dirty = true;
        panel.repaint();
    }
    EXPECT_EQ(plot.axesDraws, atStart);
    EXPECT_GE(plot.dataDraws, 3);

    panel.SetColors(Color(10, 20, 30), Color(), Color(), Color());
    panel.repaint();
    EXPECT_EQ(plot.axesDraws, atStart + 1);
    plot.view.zoomX = 2;
    plot.dirty = true;
    panel.repaint();
    EXPECT_EQ(plot.axesDraws, atStart + 2);
    panel.resize(500, 300);
    EXPECT_EQ(plot.axesDraws, atStart + 3);
}

// The data drawn over the kept axes picture give the picture a whole redraw
// gives, tick after tick.
TEST(PlotPanelPicture, TicksOverTheKeptAxesMatchAWholeDraw) {
    LinePlot shown;
    // Gets the same samples but is drawn from nothing on each tick, so leftovers of an earlier
    // tick in the panel's kept picture would show as a difference. It is given no colours, so
    // those set on the panel have to look like a new LinePlot's own.
    LinePlot reference;
    PlotPanel panel(&shown);
    panel.resize(440, 230);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    panel.SetColors(Color(0, 0, 0), Color(128, 128, 128), Color(0, 255, 255), Color(0, 32, 96));
    for (int tick = 0; tick < 4; ++tick) {
        std::vector<double> samples;
        // 61 is prime and divides none of the factors 37 to 40, so each tick covers all of -30 to
        // 30 in a different order. The traces differ while their range stays the same.
        for (int i = 0; i < 1000; ++i) samples.push_back((i * (37 + tick)) % 61 - 30);
        shown.SetData(samples);
        reference.SetData(samples);
        panel.repaint();

        QImage whole(440, 230, QImage::Format_RGB32);
        {
            // The inner block ends the painter before the image is read. The fill is needed
            // because a new QImage has undefined content.
            QPainter painter(&whole);
            QtDeviceContext dc(painter);
            dc.FillSolidRect(DcRect{0, 0, 440, 230}, MakeColorRef(0, 0, 0));
            reference.Draw(dc, 440, 230, false);
        }
        // Both images are brought to one format first, as images of different formats do not
        // compare equal.
        EXPECT_EQ(panel.grab().toImage().convertToFormat(QImage::Format_RGB32), whole) << "tick " << tick;
    }
}

TEST_F(PlotPanelTest, ResizeKeepsZoomAndScalesPan) {
    plot.view.zoomX = plot.view.zoomY = 2;
    plot.view.panX = 44;
    panel.resize(880, 230);
    EXPECT_DOUBLE_EQ(plot.view.zoomX, 2);
    // The pan grows with the panel's width, 880 / 440 = 2. The plot area grows by 840 / 400 = 2.1,
    // which would give 92.4.
    EXPECT_DOUBLE_EQ(plot.view.panX, 88);
}

TEST_F(PlotPanelTest, TooSmallAreaGetsBackgroundOnly) {
    panel.SetColors(Color(10, 20, 30), Color(), Color(), Color());
    const int atStart = plot.dataDraws;
    // Leaves an area of only 40 x 30 pixels. The data is not drawn, but the background still has
    // to fill the panel.
    panel.resize(80, 60);
    const QImage picture = panel.grab().toImage();
    EXPECT_EQ(plot.dataDraws, atStart);
    EXPECT_EQ(picture.pixel(40, 30), qRgb(10, 20, 30));
    // A panel without width has no picture to draw into; painting it just has to get through.
    panel.resize(0, 60);
    panel.repaint();
}

// Counts band-coloured pixels on the rubber band's left edge.
int BandPixels(const QImage& picture, QRgb color) {
    int count = 0;
    // Column 100 is where the drag starts. Rows 51 to 149 leave out the corners, so the top and
    // bottom edges are not counted.
    for (int y = 51; y < 150; ++y) count += picture.pixel(100, y) == color;
    return count;
}

TEST_F(PlotPanelTest, RubberBandShowsWhileZoomDragging) {
    panel.SetMouseMode(true, false, false);
    const struct {
        Color back;
        QRgb band;
        bool dataArriving;
    } cases[] = {{Color(0, 0, 0), qRgb(255, 255, 255), false},
                 {Color(0, 0, 0), qRgb(255, 255, 255), true},
                 {Color(192, 192, 192), qRgb(0, 0, 0), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataArriving);
        panel.SetColors(c.back, Color(), Color(), Color());
        Press(QPoint(100, 50));
        Move(QPoint(200, 150));
        // Marks new samples as arriving in the middle of the drag; the band has to survive that
        // redraw.
        plot.dirty = c.dataArriving;
        const QImage during = panel.grab().toImage();
        // 20 of the 99 rows are enough, so the edge does not have to be a solid line.
        EXPECT_GT(BandPixels(during, c.band), 20);
        Release(QPoint(200, 150));
        // The release zoomed into the rectangle, so the view is put back before the picture is
        // checked and the next case starts.
        plot.ResetView();
        const QImage after = panel.grab().toImage();
        EXPECT_EQ(BandPixels(after, c.band), 0);
    }
}

}  // namespace

}  // namespace tz4870
