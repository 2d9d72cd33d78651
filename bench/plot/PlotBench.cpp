/*
 * Times line plots and histograms drawn into offscreen images, then prints ratios of CPU times
 * beside their targets. Random data comes from fixed seeds, so runs compare the same work. The
 * tick benchmarks share one sequence: PrepareTick tells whether the axes have to be redrawn, the
 * kept axes picture is copied in, and DrawDataOver adds the data. The reporter gathers times by
 * benchmark name during the run, and main forms the ratios once it has ended.
 */
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "acquisition/SampleWindow.h"
#include "analysis/CodeCounts.h"
#include "platform/draw/QtDeviceContext.h"
#include "platform/draw/RecordingDeviceContext.h"
#include "plot/HistogramPlot.h"
#include "plot/LinePlot.h"
#include "plot/MapCoords.h"

using namespace tz4870;

namespace {

constexpr int kSamples = 30000;
constexpr int kWidth = 900;
constexpr int kHeight = 600;

// Draws kSamples whole codes, both ends included: a spread of 5 gives the 11 values from -5 to 5.
// The same seed gives the same samples on each call.
std::vector<double> Noise(int spread, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> code(-spread, spread);
    std::vector<double> samples(kSamples);
    for (double& s : samples) s = code(random);
    return samples;
}

// A new QImage has undefined pixels, so it is filled before use.
QImage Surface() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

// Shared by the full draw and the bare polyline, so both work on the same 30000 samples.
LinePlot NoisyLinePlot() {
    LinePlot plot;
    plot.windowLength = kSamples;
    plot.SetData(Noise(300, 1));
    return plot;
}

void BM_LinePlotDraw(benchmark::State& state) {
    LinePlot plot = NoisyLinePlot();
    QImage image = Surface();
    QPainter painter(&image);
    QtDeviceContext dc(painter);
    for (auto _ : state) plot.Draw(dc, kWidth, kHeight, false);
}
BENCHMARK(BM_LinePlotDraw)->Unit(benchmark::kMicrosecond);

// A panel's tick: the axes kept as a picture, copied in, the trace drawn
// over it (the axes themselves are drawn only by the first tick).
void LinePlotTick(benchmark::State& state, int samples) {
    LinePlot plot;
    // The window as long as the data, as in the panel: the trace spans the width.
    plot.windowLength = samples;
    std::vector<double> data = Noise(300, 1);
    // Noise returns 30000 samples, of which the first ones are kept; asking for more than that
    // would pad with zeros.
    data.resize(static_cast<std::size_t>(samples));
    plot.SetData(data);
    QImage axesPicture = Surface();
    {
        // Lives in a block of its own so that painting on the picture has ended before the loop
        // copies from it.
        QPainter axesPainter(&axesPicture);
        QtDeviceContext axes(axesPainter);
        // The result can be ignored here because the axes are drawn next in either case.
        plot.PrepareTick(axes, kWidth, kHeight);
        plot.DrawAxesPicture(axes);
    }
    QImage image = Surface();
    QPainter painter(&image);
    QtDeviceContext dc(painter);
    for (auto _ : state) {
        // Data and size stay the same, so a change of axes would mean the loop no longer measures
        // the kept-picture path; the benchmark is then reported as an error.
        if (plot.PrepareTick(dc, kWidth, kHeight)) state.SkipWithError("the axes changed");
        painter.drawImage(0, 0, axesPicture);
        plot.DrawDataOver(dc);
    }
}

void BM_LinePlotTick(benchmark::State& state) {
    LinePlotTick(state, kSamples);
}
BENCHMARK(BM_LinePlotTick)->Unit(benchmark::kMicrosecond);

void BM_LinePlotTick1000(benchmark::State& state) {
    LinePlotTick(state, 1000);
}
BENCHMARK(BM_LinePlotTick1000)->Unit(benchmark::kMicrosecond);

// The same 30000 device points as one polyline, nothing else drawn.
void BM_BarePolyline(benchmark::State& state) {
    LinePlot plot = NoisyLinePlot();
    RecordingDeviceContext recording(kWidth, kHeight);
    // Drawn once, untimed, only to have the plot fill xMapped and yMapped, from which the device
    // points are built.
    plot.Draw(recording, kWidth, kHeight, false);
    std::vector<QPoint> points;
    for (const DcPoint& p : MapCoords::ToPoints(plot.xMapped, plot.yMapped)) points.emplace_back(p.x, p.y);
    QImage image = Surface();
    QPainter painter(&image);
    QPen pen(QColor(0, 255, 255), 1);
    // A cosmetic pen stays 1 pixel wide under any painter transform.
    pen.setCosmetic(true);
    painter.setPen(pen);
    for (auto _ : state) painter.drawPolyline(points.data(), static_cast<int>(points.size()));
}
BENCHMARK(BM_BarePolyline)->Unit(benchmark::kMicrosecond);

// SetData sits inside the loop, so binning is timed along with drawing. The two callers differ
// only in spread: 1,000,001 possible codes against 11, for the same 30000 samples.
void HistogramRun(benchmark::State& state, int spread) {
    const std::vector<double> samples = Noise(spread, 2);
    HistogramPlot plot;
    QImage image = Surface();
    QPainter painter(&image);
    QtDeviceContext dc(painter);
    for (auto _ : state) {
        plot.SetData(samples);
        plot.Draw(dc, kWidth, kHeight, false);
    }
}

void BM_HistogramWideSpread(benchmark::State& state) {
    HistogramRun(state, 500000);
}
BENCHMARK(BM_HistogramWideSpread)->Unit(benchmark::kMicrosecond);

void BM_HistogramNarrowSpread(benchmark::State& state) {
    HistogramRun(state, 5);
}
BENCHMARK(BM_HistogramNarrowSpread)->Unit(benchmark::kMicrosecond);

// The plot side of one 15 ms display tick while collecting: 15 new samples
// in the sample window, a copy of the window, the deviations from DC, both
// plots given their data and each drawn over its kept axes picture. As the
// window does it today, the histogram is binned from its own copy of the
// deviations; `counted`, it is binned from codes counted as they arrive.
class WindowTick {
  public:
    // Fills the window to capacity and runs the first tick here, so the timed ticks start with a
    // full window and with images already allocated.
    WindowTick(int samples, bool counted) : counted(counted), noise(0.0, 3.0) {
        window.SetCapacity(samples);
        counts.SetCapacity(samples);
        line.windowLength = samples;
        for (int i = 0; i < samples; ++i) Add();
        Run(true);
    }

    void Run(bool first = false) {
        for (int i = 0; i < 15; ++i) Add();
        const std::vector<std::int32_t> copy = window.CopySamples();
        // Rounded to a whole code, so the deviations stay integers and the cast for SetCounts
        // loses nothing: a mean of 2048.3 becomes 2048, and code 2051 lies 3 above it.
        const double dc = std::round(window.Mean());
        if (counted)
            histogram.SetCounts(counts.Codes(), static_cast<std::int64_t>(dc));
        else
            histogram.SetData(SubtractDc(copy, dc));
        line.SetData(SubtractDc(copy, dc));
        Draw(line, lineAxes, lineImage, first);
        Draw(histogram, histogramAxes, histogramImage, first);
    }

  private:
    // Feeds both containers whichever variant runs, so they hold the same samples and adding costs
    // the same in both benchmarks.
    void Add() {
        const auto code = static_cast<std::int32_t>(2048.0 + std::round(noise(random)));
        window.AddSample(code);
        counts.Push(code);
    }

    static void Draw(Plot& plot, QImage& axesPicture, QImage& image, bool first) {
        if (first) {
            axesPicture = Surface();
            image = Surface();
        }
        QPainter painter(&image);
        QtDeviceContext dc(painter);
        // PrepareTick stands first in the condition so that it also runs on the first tick; with
        // the operands swapped, `first` would skip it. The samples change from tick to tick, so
        // the axes may too, and such a redraw counts in the measured time.
        if (plot.PrepareTick(dc, kWidth, kHeight) || first) {
            QPainter axesPainter(&axesPicture);
            QtDeviceContext axes(axesPainter);
            // Clears the old axes, since the picture is reused and not made anew.
            axes.FillSolidRect(DcRect{0, 0, kWidth, kHeight}, plot.backColor.value);
            plot.DrawAxesPicture(axes);
        }
        painter.drawImage(0, 0, axesPicture);
        plot.DrawDataOver(dc);
    }

    bool counted;
    std::mt19937 random{5};
    std::normal_distribution<double> noise;
    SampleWindow window;
    CodeCounts counts;
    LinePlot line;
    HistogramPlot histogram;
    // Null until the first tick, where Draw gives each its surface.
    QImage lineAxes, lineImage, histogramAxes, histogramImage;
};

void BM_WindowTick(benchmark::State& state) {
    // Built before the loop, so filling the window is not timed.
    WindowTick tick(static_cast<int>(state.range(0)), false);
    for (auto _ : state) tick.Run();
}
BENCHMARK(BM_WindowTick)->Arg(1000)->Arg(30000)->Unit(benchmark::kMicrosecond);

void BM_WindowTickCounted(benchmark::State& state) {
    WindowTick tick(static_cast<int>(state.range(0)), true);
    for (auto _ : state) tick.Run();
}
BENCHMARK(BM_WindowTickCounted)->Arg(1000)->Arg(30000)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With --benchmark_repetitions the median stands for the benchmark.
        for (const auto& run : runs) {
            // Plain runs use try_emplace, which keeps the first repetition; the median is assigned
            // and so replaces it, under the name without its "_median" suffix.
            if (run.run_type != Run::RT_Aggregate)
                times.try_emplace(run.benchmark_name(), run.GetAdjustedCPUTime());
            else if (run.aggregate_name == "median")
                times[run.run_name.str()] = run.GetAdjustedCPUTime();
        }
    }
    std::map<std::string, double> times;
};

// Prints nothing when either benchmark did not run, as its missing time reads as 0. The target is
// only shown beside the ratio: it is neither compared nor reflected in the exit status.
void PrintRatio(RatioReporter& reporter, const char* what, const char* ours, const char* baseline,
                const char* target) {
    const double a = reporter.times[ours];
    const double b = reporter.times[baseline];
    if (a > 0 && b > 0) std::printf("%s: %.3f (target %s)\n", what, a / b, target);
}

}  // namespace

int main(int argc, char** argv) {
    // Must precede the QGuiApplication, which picks its platform when constructed. Offscreen needs
    // no display, and a platform set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatio(reporter, "LinePlot::Draw of 30000 samples / bare drawPolyline of 30000 points",
               "BM_LinePlotDraw", "BM_BarePolyline", "<= 0.25");
    PrintRatio(reporter, "Line plot tick of 30000 samples (kept axes + trace) / bare drawPolyline",
               "BM_LinePlotTick", "BM_BarePolyline", "<= 0.25");
    PrintRatio(reporter, "Line plot tick of 30000 samples / whole LinePlot::Draw", "BM_LinePlotTick",
               "BM_LinePlotDraw", "none: 1 minus the axes' share");
    PrintRatio(reporter, "Line plot tick of 30000 samples / of 1000 samples", "BM_LinePlotTick",
               "BM_LinePlotTick1000", "<= 1.3");
    PrintRatio(reporter, "Plot side of a window tick (15 new samples, copies, both plots) at 30000 / at 1000",
               "BM_WindowTick/30000", "BM_WindowTick/1000", "<= 1.3");
    PrintRatio(reporter, "The same with the histogram from counted codes, at 30000 / at 1000",
               "BM_WindowTickCounted/30000", "BM_WindowTickCounted/1000", "<= 1.3");
    PrintRatio(reporter, "Histogram SetData + Draw, codes over +-500000 / over +-5", "BM_HistogramWideSpread",
               "BM_HistogramNarrowSpread", "<= 3");
    benchmark::Shutdown();
    return 0;
}
