#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "app/PlotFeed.h"
#include "plot/HistogramPlot.h"
#include "plot/LinePlot.h"
#include "sim/SimulatedUsbDriver.h"

namespace tz4870 {

namespace {

class NoErrors : public WorkerErrorSink {
  public:
    void OnWorkerError(const WorkerError&) noexcept override {}
};

// What happens to the display window between two ticks.
struct Step {
    int added = 0;
    bool cleared = false;
    int newCapacity = 0;
    int addedAfter = 0;
};

struct FeedCase {
    const char* name;
    int capacity;
    std::vector<Step> steps;
};

class PlotFeedTest : public testing::TestWithParam<FeedCase> {
  protected:
    NoErrors errors;
    CaptureSession session{std::make_shared<SimulatedUsbDriver>(SimClock::Mode::Virtual), errors};
    LinePlot linePlot;
    HistogramPlot histogramPlot;
    PlotFeed feed{linePlot, histogramPlot};
    // Binned from every sample, through the same ticks: the range's
    // hysteresis makes each plot depend on its history.
    HistogramPlot reference;
    std::mt19937 random{11};
    std::normal_distribution<double> noise{2048.0, 40.0};

    void Add(int n) {
        session.FillDisplay([&](SampleWindow& window) {
            for (int i = 0; i < n; ++i) window.AddSample(std::round(noise(random)));
        });
    }
};

// After every tick the counted histogram holds the bins of binning every
// sample of the window, and the trace holds every sample less its offset:
// through filling, wrapping, emptying and resizing between ticks, which a
// count kept only from the new samples could miss.
TEST_P(PlotFeedTest, EachTickShowsWhatTheWholeWindowWouldGive) {
    session.SetDisplayCapacity(GetParam().capacity);
    int tick = 0;
    for (const Step& step : GetParam().steps) {
        Add(step.added);
        if (step.cleared) session.ClearDisplay();
        if (step.newCapacity > 0) session.SetDisplayCapacity(step.newCapacity);
        Add(step.addedAfter);

        const DisplaySnapshot snapshot = session.Snapshot();
        const auto dc = static_cast<std::int32_t>(std::lround(snapshot.mean));
        const std::int32_t centre = dc + 3 * (tick % 2);
        for (const double binWidth : {1.0, 7.0}) {
            histogramPlot.binWidth = binWidth;
            feed.Show(snapshot, dc, centre);
            reference.binWidth = binWidth;
            reference.SetData(SubtractDc(snapshot.samples, centre));
            SCOPED_TRACE(testing::Message() << "tick " << tick << ", bin width " << binWidth);
            EXPECT_EQ(histogramPlot.xValues, reference.xValues);
            EXPECT_EQ(histogramPlot.yValues, reference.yValues);
            EXPECT_EQ(histogramPlot.yMax, reference.yMax);
            EXPECT_EQ(linePlot.yValues, SubtractDc(snapshot.samples, dc));
        }
        ++tick;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, PlotFeedTest,
    testing::Values(
        FeedCase{"FillsAndWraps", 500, {{0}, {120}, {380}, {1}, {499}, {1700}, {0}}},
        FeedCase{"EmptiedAndRefilledBetweenTicks", 300, {{250}, {40, true, 0, 260}, {0, true}, {5}}},
        FeedCase{"ResizedBetweenTicks", 300, {{300}, {10, false, 800, 900}, {0, false, 200, 0}, {50}}},
        FeedCase{"EmptiedAndRefilledToTheSameCount", 100, {{100}, {0, true, 0, 100}, {100}}}),
    [](const testing::TestParamInfo<FeedCase>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace tz4870
