/*
 * Renders plots and their traces into images and judges the pixels. NoisySamples supplies
 * repeatable data, Paint puts a Qt device context on an image, and CountDifferent reduces two
 * images to a number of differing pixels. The trace tests draw the same mapped points once thinned
 * by ReducePolyline and once in full; the reduction tests check the point lists directly. The
 * golden tests compare whole plots with stored pictures, which an environment variable lets them
 * rewrite.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/draw/QtDeviceContext.h"
#include "platform/draw/RecordingDeviceContext.h"
#include "plot/HistogramPlot.h"
#include "plot/LinePlot.h"
#include "plot/MapCoords.h"
#include "plot/TraceReduction.h"

namespace tz4870 {

// Renders through the Qt surface on images of 96 pixels per inch with the font
// pinned to DejaVu Sans, so that the pictures do not depend on the display or
// on the faces installed.
namespace {

// 96 dots per inch over 0.0254 metres per inch is 3779.5, rounded up because Qt takes whole dots
// per metre.
constexpr int kDotsPerMeter96 = 3780;

// The resolution is set on the image because Qt uses the paint device's resolution to turn font
// point sizes into pixels.
QImage MakeImage(int width, int height, QColor fill) {
    QImage image(width, height, QImage::Format_RGB32);
    image.setDotsPerMeterX(kDotsPerMeter96);
    image.setDotsPerMeterY(kDotsPerMeter96);
    image.fill(fill);
    return image;
}

// The painter lives for this call alone, so painting has ended before a caller reads, saves or
// compares the image. The context is declared after the painter it uses and is therefore destroyed
// first.
void Paint(QImage& image, const std::function<void(DeviceContext&)>& draw) {
    QPainter painter(&image);
    QtDeviceContext dc(painter, "DejaVu Sans");
    draw(dc);
}

// A repeatable noisy signal that depends on no library's distributions.
std::vector<double> NoisySamples(int count, int amplitude, std::uint32_t seed) {
    std::vector<double> samples(static_cast<std::size_t>(count));
    std::uint32_t state = seed;
    for (int i = 0; i < count; ++i) {
        int sum = 0;
        for (int k = 0; k < 4; ++k) {
            // Unsigned arithmetic wraps modulo 2^32, which the generator relies on and which gives
            // the same sequence on every platform.
            state = state * 1664525u + 1013904223u;
            // The top eight bits less 128 give -128 to 127. Four of them add up to -512 to 508 and
            // cluster around zero, so the noise is roughly bell shaped.
            sum += static_cast<int>(state >> 24) - 128;
        }
        // One full sine period over the whole run, reaching 0.6 of the amplitude.
        const double drift = 0.6 * amplitude * std::sin(i * 6.283185307179586 / count);
        // The noise stays within the amplitude: at amplitude 400 a sum of 128 adds 128 * 400 / 512
        // = 100. Together with the drift a sample stays within 1.6 times the amplitude, and
        // rounding makes it whole like a converter count.
        samples[static_cast<std::size_t>(i)] = std::round(drift + sum * amplitude / 512.0);
    }
    return samples;
}

// Loops over a's size, so b must be at least as large. Each comparison adds 0 or 1.
int CountDifferent(const QImage& a, const QImage& b) {
    int different = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) different += a.pixel(x, y) != b.pixel(x, y);
    }
    return different;
}

// The trace as the plot draws it and as the full polyline draws it, each on
// its own black image with the plot's clip.
struct TracePair {
    QImage reduced;
    QImage full;
    // The size of the plot area, not of the image, so that a tolerance taken from it does not grow
    // with the margins.
    double areaPixels;
    std::size_t reducedPoints;
    std::size_t fullPoints;
};

TracePair RenderTraces(const std::vector<double>& samples, int width, int height) {
    LinePlot plot;
    // The window is made as long as the data so that the whole run is on the plot.
    plot.windowLength = static_cast<std::int32_t>(samples.size());
    plot.SetData(samples);
    RecordingDeviceContext recording(width, height);
    // Drawn for its side effects: it fills the mapped coordinates and the area size and records
    // the clip, all of which are read below.
    plot.Draw(recording, width, height, false);
    // The thinning a printed trace goes through (the screen's is
    // ColumnTraceTest's).
    const std::vector<DcPoint> full = MapCoords::ToPoints(plot.xMapped, plot.yMapped);
    const std::vector<DcPoint> reduced = ReducePolyline(full);
    const DcRect clip = recording.clips.at(0);

    // Both traces go through the same image size, clip and pen, so a differing pixel can come from
    // the point list alone.
    auto render = [&](const std::vector<DcPoint>& points) {
        QImage image = MakeImage(width, height, Qt::black);
        Paint(image, [&](DeviceContext& dc) {
            dc.SelectClipRect(clip);
            dc.SelectPen(DcPen{DcPenStyle::Solid, MakeColorRef(0, 255, 255)});
            dc.Polyline(points);
        });
        return image;
    };
    return TracePair{render(reduced), render(full), plot.areaWidth * plot.areaHeight, reduced.size(),
                     full.size()};
}

TEST(TraceRender, ThinnedNoisyTraceLooksLikeTheFullPolyline) {
    const TracePair traces = RenderTraces(NoisySamples(30000, 400, 4870), 900, 600);
    // With at most four points kept in a column, 900 columns hold no more than 3600, well under a
    // sixth of 30000, which is 5000.
    EXPECT_LT(traces.reducedPoints, traces.fullPoints / 6);
    const int different = CountDifferent(traces.reduced, traces.full);
    // Half a percent of the area: 400000 pixels would allow 2000 to differ.
    EXPECT_LE(different, 0.005 * traces.areaPixels) << different << " pixels differ";
}

TEST(TraceRender, AtMostOneSamplePerColumnIsDrawnUnchanged) {
    for (const int count : {300, 800}) {
        const TracePair traces = RenderTraces(NoisySamples(count, 400, 17), 900, 600);
        EXPECT_EQ(traces.reducedPoints, traces.fullPoints);
        EXPECT_EQ(CountDifferent(traces.reduced, traces.full), 0) << count;
    }
}

// In column 1 the heights 5, 9, 2, 7, 4 lose just the 7, which is neither first, last nor an
// extreme. The points kept stay in their order of appearance, so the line still runs the same way.
TEST(TraceReduction, KeepsFirstLowestHighestAndLastOfEachColumn) {
    const std::vector<DcPoint> points{{1, 5}, {1, 9}, {1, 2}, {1, 7}, {1, 4}, {2, 3}, {3, 1}, {3, 8}, {3, 1}};
    EXPECT_EQ(ReducePolyline(points),
              (std::vector<DcPoint>{{1, 5}, {1, 9}, {1, 2}, {1, 4}, {2, 3}, {3, 1}, {3, 8}, {3, 1}}));
    // One point can fill two roles and is then written once: 0 is both first and lowest, so three
    // points remain.
    const std::vector<DcPoint> lowFirst{{4, 0}, {4, 3}, {4, 2}, {4, 9}, {4, 5}, {4, 6}};
    EXPECT_EQ(ReducePolyline(lowFirst), (std::vector<DcPoint>{{4, 0}, {4, 9}, {4, 6}}));
}

// Repeats go even when other points lie between them, as with the second {1, 1}. {9, 1} lies right
// of the box and {2, -1} above it.
TEST(TraceReduction, DistinctPixelsKeepFirstAppearanceInsideTheBox) {
    const std::vector<DcPoint> points{{1, 1}, {1, 2}, {1, 1}, {2, 1}, {2, 1}, {9, 1}, {2, -1}, {1, 3}};
    EXPECT_EQ(DistinctPixels(points, DcRect{0, 0, 5, 5}),
              (std::vector<DcPoint>{{1, 1}, {1, 2}, {2, 1}, {1, 3}}));
}

// Reference pictures: a change of the layout, the ticks, the labels or the
// pixel rules shows here. Set TZ4870_UPDATE_GOLDENS=1 to write them anew
// after a deliberate change, and look at them before committing.
void ExpectMatchesGolden(const QImage& image, const std::string& name) {
    const QString path = QString::fromStdString(std::string(TZ4870_TEST_DATA) + "/" + name);
    // A picture just written is still loaded and compared below, so an update run also proves that
    // it reads back the same.
    if (qEnvironmentVariableIntValue("TZ4870_UPDATE_GOLDENS") == 1) {
        ASSERT_TRUE(image.save(path));
    }
    QImage golden(path);
    ASSERT_FALSE(golden.isNull()) << "missing " << path.toStdString();
    // A picture may load in another pixel format; both sides must share one before their pixels
    // are compared.
    golden = golden.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(golden.size(), image.size());
    const int different = CountDifferent(golden, image);
    EXPECT_EQ(different, 0) << name << ": " << different << " pixels differ";
}

// Takes off the mean rounded to a whole number, so whole samples stay whole: 3, 4, 6 have the mean
// 4.33 and become -1, 0, 2.
std::vector<double> Centred(const std::vector<double>& samples) {
    double sum = 0;
    for (double s : samples) sum += s;
    const double dc = std::round(sum / static_cast<double>(samples.size()));
    std::vector<double> out;
    for (double s : samples) out.push_back(s - dc);
    return out;
}

TEST(GoldenRender, LinePlotOnScreen) {
    LinePlot plot;
    plot.xTitle = "Samples";
    plot.yTitle = "Volts";
    plot.volts = true;
    // This is 0.001 for each count, so a sample of 12 stands for 12 thousandths.
    plot.scale = 4.096 / 4096;
    plot.SetData(Centred(NoisySamples(1000, 12, 1)));
    QImage image = MakeImage(600, 300, Qt::black);
    Paint(image, [&](DeviceContext& dc) {
        dc.FillSolidRect(DcRect{0, 0, 600, 300}, plot.backColor.value);
        plot.Draw(dc, 600, 300, false);
    });
    ExpectMatchesGolden(image, "line_screen.png");
}

TEST(GoldenRender, HistogramOnScreenWithDroppedBins) {
    HistogramPlot plot;
    plot.xTitle = "ADC Counts";
    plot.yTitle = "Samples";
    plot.SetData(Centred(NoisySamples(1000, 150, 2)));
    QImage image = MakeImage(600, 300, Qt::black);
    Paint(image, [&](DeviceContext& dc) {
        dc.FillSolidRect(DcRect{0, 0, 600, 300}, plot.backColor.value);
        plot.Draw(dc, 600, 300, false);
    });
    // Makes sure the reference picture really shows a case with dropped bins.
    EXPECT_GT(plot.countBelow, 0);
    ExpectMatchesGolden(image, "histogram_screen.png");
}

TEST(GoldenRender, HistogramPrintedOnAPage) {
    HistogramPlot plot;
    plot.xTitle = "ADC Counts";
    plot.yTitle = "Samples";
    plot.binWidth = 3;
    plot.SetData(Centred(NoisySamples(1000, 30, 3)));
    QImage image = MakeImage(700, 400, Qt::white);
    Paint(image, [&](DeviceContext& dc) {
        // The 600 by 300 plot starts at 40, 60 on the 700 by 400 page, which leaves 60 pixels free
        // at the right and 40 at the bottom. A coordinate that ignores the origin shows as a
        // shifted mark.
        dc.SetViewportOrigin(DcPoint{40, 60});
        plot.Draw(dc, 600, 300, true);
    });
    ExpectMatchesGolden(image, "histogram_print.png");
}

}  // namespace

}  // namespace tz4870
