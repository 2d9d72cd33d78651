/*
 * Checks the tick steps of a plot: PrepareTick tells whether the axes must be redrawn,
 * DrawAxesPicture draws them and DrawDataOver adds the data. Drawing goes to
 * RecordingDeviceContext objects, whose recorded lines, rectangles, pixels, polylines and texts
 * can be compared. One test sets the steps against a plain Draw, one walks through edits that do
 * or do not touch the axes, and the last two cover dropped histogram bins and a surface that is
 * too small.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/draw/RecordingDeviceContext.h"
#include "plot/HistogramPlot.h"
#include "plot/LinePlot.h"

namespace tz4870 {

// A panel's tick draws the axes into a kept picture only when they change and
// the data over a copy of it; together the steps must draw what Draw draws.
namespace {

// Repeatable samples from -amplitude to +amplitude. 7919 leaves 80 modulo 201 and shares no factor
// with it, so 201 samples in a row visit all 201 levels once. With amplitude 40 the first two are
// -40 and 40 * (80 - 100) / 100 = -8.
std::vector<double> Wave(double amplitude, int count) {
    std::vector<double> samples;
    for (int i = 0; i < count; ++i) samples.push_back(amplitude * ((i * 7919) % 201 - 100) / 100.0);
    return samples;
}

void ExpectSameDrawing(const RecordingDeviceContext& a, const RecordingDeviceContext& b) {
    EXPECT_EQ(a.lines, b.lines);
    EXPECT_EQ(a.rectangles, b.rectangles);
    EXPECT_EQ(a.pixels, b.pixels);
    // The sizes are asserted first because b is indexed with a's range; a mismatch ends the helper
    // instead of reading past the shorter list.
    ASSERT_EQ(a.polylines.size(), b.polylines.size());
    for (std::size_t i = 0; i < a.polylines.size(); ++i) {
        EXPECT_EQ(a.polylines[i].points, b.polylines[i].points);
        EXPECT_EQ(a.polylines[i].pen, b.polylines[i].pen);
    }
    ASSERT_EQ(a.texts.size(), b.texts.size());
    for (std::size_t i = 0; i < a.texts.size(); ++i) {
        EXPECT_EQ(a.texts[i].text, b.texts[i].text);
        EXPECT_EQ(a.texts[i].at, b.texts[i].at) << a.texts[i].text;
        EXPECT_EQ(a.texts[i].textColor, b.texts[i].textColor) << a.texts[i].text;
    }
}

template <typename PlotType>
void ExpectTickDrawsWhatDrawDraws(PlotType plot, const std::vector<double>& samples) {
    // Copied before either plot gets data or draws, so nothing that Draw leaves behind in one can
    // help the other.
    PlotType ticked = plot;
    plot.SetData(samples);
    ticked.SetData(samples);
    RecordingDeviceContext drawn(470, 300);
    plot.Draw(drawn, 470, 300, false);
    RecordingDeviceContext tick(470, 300);
    EXPECT_TRUE(ticked.PrepareTick(tick, 470, 300));
    ticked.DrawAxesPicture(tick);
    ticked.DrawDataOver(tick);
    ExpectSameDrawing(drawn, tick);
}

TEST(PlotTick, DrawsWhatDrawDraws) {
    LinePlot line;
    line.windowLength = 500;
    line.yTitle = "Volts";
    line.scale = 1e-3;
    line.volts = true;
    ExpectTickDrawsWhatDrawDraws(line, Wave(40, 500));
    line.drawPoints = true;
    ExpectTickDrawsWhatDrawDraws(line, Wave(40, 500));
    // Wider than the area: bins are dropped and counted at each side.
    ExpectTickDrawsWhatDrawDraws(HistogramPlot(), Wave(300, 3000));
}

// One edit made between two ticks. The width goes by reference because it belongs to the caller
// and not to the plot; axesChange is the answer PrepareTick must give after the edit.
struct Change {
    std::string name;
    std::function<void(LinePlot&, std::int32_t& width)> apply;
    bool axesChange;
};

// Samples of amplitude 39 stay inside the axes made for amplitude 40 and so keep them, while
// amplitude 400 outgrows them.
TEST(PlotTick, AxesAreRedrawnOnlyWhenWhatTheyShowChanges) {
    const std::vector<Change> changes = {
        {"new data in the range", [](LinePlot& p, std::int32_t&) { p.SetData(Wave(39, 500)); }, false},
        {"trace colour", [](LinePlot& p, std::int32_t&) { p.plotColor = Color(255, 0, 0); }, false},
        {"print colour", [](LinePlot& p, std::int32_t&) { p.printColor = Color(255, 0, 0); }, false},
        {"width", [](LinePlot&, std::int32_t& width) { width = 500; }, true},
        {"zoom", [](LinePlot& p, std::int32_t&) { p.view.zoomY = 2; }, true},
        {"pan", [](LinePlot& p, std::int32_t&) { p.view.panX = 3; }, true},
        {"background", [](LinePlot& p, std::int32_t&) { p.backColor = Color(255, 255, 255); }, true},
        {"axes colour", [](LinePlot& p, std::int32_t&) { p.axesColor = Color(0, 0, 255); }, true},
        {"unit scale", [](LinePlot& p, std::int32_t&) { p.scale = 1e6; }, true},
        {"volts", [](LinePlot& p, std::int32_t&) { p.volts = true; }, true},
        {"title", [](LinePlot& p, std::int32_t&) { p.yTitle = "PPM"; }, true},
        {"y range grows", [](LinePlot& p, std::int32_t&) { p.SetData(Wave(400, 500)); }, true},
        {"window length",
         [](LinePlot& p, std::int32_t&) {
             // The samples are the same as before, so the window length alone accounts for the new
             // axes.
             p.windowLength = 2000;
             p.SetData(Wave(40, 500));
         },
         true}};
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        LinePlot plot;
        plot.windowLength = 500;
        plot.SetData(Wave(40, 500));
        std::int32_t width = 470;
        RecordingDeviceContext dc(600, 300);
        EXPECT_TRUE(plot.PrepareTick(dc, width, 300));
        // PrepareTick itself remembers what the axes show: the repeat answers false although
        // DrawAxesPicture was not called in between.
        EXPECT_FALSE(plot.PrepareTick(dc, width, 300));
        change.apply(plot, width);
        EXPECT_EQ(plot.PrepareTick(dc, width, 300), change.axesChange);
        EXPECT_FALSE(plot.PrepareTick(dc, width, 300));
    }
}

// The bins a narrow area cannot show are dropped and counted by every tick,
// also by one whose axes are kept.
TEST(PlotTick, HistogramCountsTheDroppedBinsWhileItsAxesAreKept) {
    HistogramPlot plot;
    const std::vector<double> samples = Wave(300, 3000);
    RecordingDeviceContext first(470, 300);
    plot.SetData(samples);
    ASSERT_TRUE(plot.PrepareTick(first, 470, 300));
    plot.DrawAxesPicture(first);
    plot.DrawDataOver(first);
    // Without dropped bins the comparisons below would prove nothing.
    ASSERT_GT(plot.countBelow, 0);
    const std::int32_t below = plot.countBelow;

    plot.SetData(samples);
    RecordingDeviceContext second(470, 300);
    EXPECT_FALSE(plot.PrepareTick(second, 470, 300));
    plot.DrawDataOver(second);
    EXPECT_EQ(plot.countBelow, below);
    ASSERT_FALSE(second.texts.empty());
    // The second surface gets the data step alone, so its first text is the count of the bins
    // dropped on the low side.
    EXPECT_EQ(second.texts.front().text, std::to_string(below));
    EXPECT_EQ(second.rectangles, first.rectangles);
}

TEST(PlotTick, TooSmallASurfaceGetsNothing) {
    LinePlot plot;
    plot.SetData(Wave(40, 100));
    RecordingDeviceContext dc(99, 300);
    // A surface this small still gets the answer true, and both drawing steps must then leave it
    // empty.
    EXPECT_TRUE(plot.PrepareTick(dc, 99, 300));
    plot.DrawAxesPicture(dc);
    plot.DrawDataOver(dc);
    EXPECT_TRUE(dc.lines.empty());
    EXPECT_TRUE(dc.polylines.empty());
    EXPECT_TRUE(dc.texts.empty());
    EXPECT_TRUE(plot.PrepareTick(dc, 400, 300));
}

}  // namespace

}  // namespace tz4870
