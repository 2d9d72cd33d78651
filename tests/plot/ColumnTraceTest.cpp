#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/draw/QtDeviceContext.h"
#include "platform/draw/RecordingDeviceContext.h"
#include "plot/ColumnTrace.h"
#include "plot/LinePlot.h"
#include "plot/MapCoords.h"

namespace tz4870 {

// The trace drawn column by column must paint exactly the pixels of the
// polyline through every point: both are rendered into images through the
// Qt surface and compared pixel for pixel, with no tolerance.
namespace {

constexpr ColorRef kTraceColor = MakeColorRef(0, 255, 255);

// A repeatable generator that depends on no library's distributions.
class Lcg {
  public:
    explicit Lcg(std::uint32_t seed) : state(seed) {}
    std::uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    // Uniform in [lo, hi].
    std::int64_t Between(std::int64_t lo, std::int64_t hi) {
        return lo + static_cast<std::int64_t>(Next() % static_cast<std::uint32_t>(hi - lo + 1));
    }

  private:
    std::uint32_t state;
};

QImage Render(int width, int height, const DcRect& clip, const std::function<void(DeviceContext&)>& draw) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    QtDeviceContext dc(painter, "DejaVu Sans");
    dc.SelectClipRect(clip);
    dc.SelectPen(DcPen{DcPenStyle::Solid, kTraceColor});
    draw(dc);
    return image;
}

// The first differing pixel as text, or empty when the images are equal.
std::string FirstDifference(const QImage& a, const QImage& b) {
    int count = 0;
    std::string first;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == b.pixel(x, y)) continue;
            if (count++ == 0) {
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") " +
                        (a.pixel(x, y) == QColor(Qt::black).rgb() ? "unpainted" : "painted") +
                        " by the columns";
            }
        }
    }
    return count == 0 ? std::string() : std::to_string(count) + " pixels differ, first at " + first;
}

std::string CompareWithFullPolyline(const std::vector<DcPoint>& points, int width, int height,
                                    const DcRect& clip) {
    const QImage full = Render(width, height, clip, [&](DeviceContext& dc) { dc.Polyline(points); });
    ColumnTrace trace;
    const QImage columns = Render(width, height, clip, [&](DeviceContext& dc) { trace.Draw(dc, points); });
    return FirstDifference(columns, full);
}

// Points ordered by x: `perColumn` on average in each column, rows in [lo, hi].
std::vector<DcPoint> RandomTrace(Lcg& random, int count, int columns, std::int64_t left, std::int64_t lo,
                                 std::int64_t hi) {
    std::vector<DcPoint> points;
    for (int i = 0; i < count; ++i) {
        const std::int64_t x = left + static_cast<std::int64_t>(i) * columns / count;
        points.push_back(
            DcPoint{static_cast<std::int32_t>(x), static_cast<std::int32_t>(random.Between(lo, hi))});
    }
    return points;
}

TEST(ColumnTrace, PaintsWhatThePolylineThroughEveryPointPaints) {
    Lcg random(4870);
    const DcRect clip{10, 5, 190, 115};
    for (int round = 0; round < 300; ++round) {
        const int count = static_cast<int>(random.Between(0, 400));
        const int columns = static_cast<int>(random.Between(1, 240));
        // Rows inside, around and far beyond the clip.
        const std::int64_t spread = round % 3 == 0 ? 4 : (round % 3 == 1 ? 140 : 100000);
        const std::int64_t middle = random.Between(-20, 140);
        const std::vector<DcPoint> points =
            RandomTrace(random, count, columns, random.Between(-30, 60), middle - spread, middle + spread);
        EXPECT_EQ(CompareWithFullPolyline(points, 200, 120, clip), "") << "round " << round;
    }
}

TEST(ColumnTrace, ExtremesReachedOnlyAtTheEndOfTheLastColumn) {
    const DcRect clip{0, 0, 40, 40};
    const std::vector<std::vector<DcPoint>> cases = {
        {{5, 10}, {5, 20}, {5, 30}},           // rising to a new high at the end
        {{5, 30}, {5, 20}, {5, 10}},           // falling to a new low at the end
        {{5, 20}, {5, 20}, {5, 20}},           // one row only: nothing painted
        {{5, 20}, {5, 10}, {5, 30}, {5, 30}},  // the high repeated at the end
        {{5, 30}, {5, 10}, {5, 30}},           // the high left once before
        {{4, 2}, {5, 20}, {5, 10}, {5, 30}},   // after a link
        {{5, 10}, {5, 30}, {5, 10}, {5, 30}},  // both extremes left before
        {{5, 7}},                              // a single point paints nothing
        {{5, 7}, {6, 9}, {6, 9}, {6, 9}},      // the last run on one row after a link
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(CompareWithFullPolyline(cases[i], 40, 40, clip), "") << "case " << i;
    }
}

TEST(ColumnTrace, PointsAtTheEndsOfTheCoordinateRange) {
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const DcRect clip{0, 0, 60, 60};
    const std::vector<std::vector<DcPoint>> cases = {
        {{10, kMin}, {10, kMax}, {10, 30}, {11, kMax}, {11, kMin}, {11, 5}, {12, 30}},
        {{kMin, 10}, {kMin, 50}, {kMin, 20}, {20, 30}, {20, 10}, {20, 40}, {kMax, 10}, {kMax, 20}, {kMax, 5}},
        {{30, kMax}, {30, kMax - 1}, {30, kMax}},
        {{30, kMin}, {30, kMin + 1}, {30, kMin}, {31, 20}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(CompareWithFullPolyline(cases[i], 60, 60, clip), "") << "case " << i;
    }
}

TEST(ColumnTrace, DenseColumnsDrawFewLines) {
    Lcg random(7);
    const std::vector<DcPoint> points = RandomTrace(random, 30000, 800, 100, 0, 599);
    RecordingDeviceContext recording(900, 600);
    ColumnTrace trace;
    trace.Draw(recording, points);
    std::size_t segments = 0;
    for (const auto& call : recording.polylines) segments += call.points.size() - 1;
    // One span per column and the few links that leave the spans.
    EXPECT_LE(segments, 2u * 800u);
    EXPECT_EQ(CompareWithFullPolyline(points, 900, 600, DcRect{100, 0, 900, 600}), "");
}

// The line plot as the panel and the plot command draw it, against the
// polyline through all of its mapped points, with the plot's own clip.
std::string CompareTick(LinePlot& plot, const std::vector<double>& samples, const View& view, int width,
                        int height) {
    plot.SetData(samples);
    plot.view = view;
    auto render = [&](const std::function<void(DeviceContext&)>& draw) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        QtDeviceContext dc(painter, "DejaVu Sans");
        draw(dc);
        return image;
    };
    // The plot's data alone, drawn as the panel's tick draws it (the axes
    // go into a picture of their own).
    const QImage ticked = render([&](DeviceContext& dc) {
        plot.PrepareTick(dc, width, height);
        plot.DrawDataOver(dc);
    });
    // Every sample mapped as the plot maps its data for a whole draw, with
    // the mapping of that tick (a tick maps only the points it needs).
    std::vector<double> xs;
    std::vector<double> ys;
    MapCoords::MapXY(plot.xValues, plot.yValues, xs, ys);
    ApplyView(plot.view, xs, ys);
    const std::vector<DcPoint> full = MapCoords::ToPoints(xs, ys);
    const DcRect clip{MapCoords::Truncate(plot.leftMargin) - 1, -1,
                      MapCoords::Truncate(plot.areaWidth + plot.leftMargin) + 1,
                      MapCoords::Truncate(plot.areaHeight) + 1};
    const QImage whole = render([&](DeviceContext& dc) {
        dc.SelectClipRect(clip);
        dc.SelectPen(DcPen{DcPenStyle::Solid, plot.plotColor.value});
        dc.Polyline(full);
    });
    return FirstDifference(ticked, whole);
}

std::string CompareLinePlot(const std::vector<double>& samples, std::int32_t windowLength, const View& view,
                            int width, int height) {
    LinePlot plot;
    plot.windowLength = windowLength;
    return CompareTick(plot, samples, view, width, height);
}

std::vector<double> Samples(int count, std::uint32_t seed, int amplitude, int kind) {
    Lcg random(seed);
    std::vector<double> samples;
    for (int i = 0; i < count; ++i) {
        double value = 0.0;
        switch (kind) {
            case 0:  // noise
                value = static_cast<double>(random.Between(-amplitude, amplitude));
                break;
            case 1:  // constant
                value = amplitude;
                break;
            case 2:  // a slow wave with a little noise
                value = std::round(amplitude * std::sin(i * 0.002) + random.Between(-2, 2));
                break;
            default:  // steps
                value = (i / 997) % 2 == 0 ? amplitude : -amplitude;
                break;
        }
        samples.push_back(value);
    }
    return samples;
}

TEST(ColumnTrace, LinePlotTraceIsThePolylineThroughEverySample) {
    const View whole;
    View zoomed;
    zoomed.zoomX = 7.5;
    zoomed.zoomY = 3.0;
    zoomed.panX = -120.0;
    zoomed.panY = 40.0;
    View deep;
    deep.zoomX = 1.0;
    deep.zoomY = 1e7;
    for (const int count : {1, 2, 3, 5, 999, 1000, 4000, 30000}) {
        for (int kind = 0; kind < 4; ++kind) {
            const std::vector<double> samples =
                Samples(count, 11u + static_cast<std::uint32_t>(count), 300, kind);
            for (const View* view :
                 {&whole, static_cast<const View*>(&zoomed), static_cast<const View*>(&deep)}) {
                EXPECT_EQ(CompareLinePlot(samples, count, *view, 900, 600), "")
                    << count << " samples, kind " << kind << ", zoom " << view->zoomX;
            }
        }
    }
    // Ticks that follow one another on one plot, the columns kept between
    // them while the window fills, slides, is zoomed and panned, and resized.
    {
        LinePlot plot;
        plot.windowLength = 30000;
        std::vector<double> samples = Samples(29000, 3, 200, 0);
        const View* views[] = {&whole, &whole, &zoomed, &zoomed, &whole, &deep, &whole};
        for (int tick = 0; tick < 14; ++tick) {
            if (samples.size() >= 30000) samples.erase(samples.begin(), samples.begin() + 400);
            for (int i = 0; i < 400; ++i) samples.push_back((tick * 37 + i * 11) % 401 - 200);
            const int width = tick == 9 ? 700 : 900;
            EXPECT_EQ(CompareTick(plot, samples, *views[tick % 7], width, 600), "") << "tick " << tick;
        }
    }
    // A window not yet full, and a small panel.
    EXPECT_EQ(CompareLinePlot(Samples(12000, 5, 40, 0), 30000, whole, 900, 600), "");
    EXPECT_EQ(CompareLinePlot(Samples(30000, 6, 40, 2), 30000, whole, 140, 110), "");
}

}  // namespace

}  // namespace tz4870
