/*
 * Checks the noise analysis from the figures to the exported picture. A fixed set of codes with
 * known statistics and evenly spaced times goes into Analyse; the view turns it into text lines
 * and two log-log plots, which are read back through FigureLines and a recording device context.
 * The sample times decide how much can be shown: without a complete set there is no rate, and the
 * plots stay empty. The panel tests cover the pace of the analysis, and the export and print
 * buttons, with a scripted shell answering the file dialogs.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "acquisition/SampleWindow.h"
#include "platform/draw/RecordingDeviceContext.h"
#include "platform/shell/ScriptedShell.h"
#include "plot/ErrorBars.h"
#include "tests/datafiles/TempFolder.h"
#include "ui/NoiseAnalysisPanel.h"
#include "ui/NoiseAnalysisView.h"

namespace tz4870 {

namespace {

using namespace std::chrono_literals;

// 1000 codes cycling 2046..2050: mean 2048, population deviation √2,
// peak-to-peak 4; on a 12-bit part 11.5 effective and 10 noise-free bits.
std::vector<std::int32_t> Codes() {
    std::vector<std::int32_t> codes;
    // 1000 is a multiple of 5, so each code comes up exactly 200 times. The squared distances from
    // 2048 are 4, 1, 0, 1 and 4, which makes the variance 10 / 5 = 2.
    for (int i = 0; i < 1000; ++i) codes.push_back(2046 + i % 5);
    return codes;
}

// One millisecond apart, from an arbitrary moment of the monotonic clock.
std::vector<std::int64_t> Stamps(std::size_t count) {
    // The times are in nanoseconds: a step of 1,000,000 is 1 ms and gives the rate of 1000 Hz
    // expected below.
    std::vector<std::int64_t> stamps;
    for (std::size_t i = 0; i < count; ++i)
        stamps.push_back(5'000'000'000 + static_cast<std::int64_t>(i) * 1'000'000);
    return stamps;
}

// 4.096 V over the 4096 codes of 12 bits is exactly 1 mV per code, so the expected volts can be
// read off the codes.
DisplayModel Model(DisplayUnits units) {
    return DisplayModel{units, 4.096, 12, 1.0};
}

TEST(NoiseAnalysisView, FiguresInCodesAndInEachDisplayUnit) {
    // With 4096 codes, the effective bits are log2(4096 / 1.41421) = 11.5 and the noise-free bits
    // log2(4096 / 4) = 10. Taking 6.6 sigma, 6.6 · 1.41421 = 9.33381 codes, instead of the
    // peak-to-peak gives log2(4096 / 9.33381) = 8.778 bits. In ppm a figure is its share of the
    // range: 4 / 4096 = 976.562 ppm. Counts have no second figure in brackets.
    const struct {
        DisplayUnits units;
        std::vector<std::string> lines;
    } cases[] = {
        {DisplayUnits::Volts,
         {"Samples: 1000   Rate: 1000 Hz   Jitter: 0s", "Mean: 2048 codes (2.048V)",
          "Std: 1.4142136 codes (1.41421mV)", "Peak-to-peak: 4 codes (4mV)",
          "Min: 2046   Max: 2050 codes (2.046V to 2.05V)",
          "Effective resolution: 11.5 bits   Noise-free: 10 bits",
          "6.6 sigma peak-to-peak: 9.3338095 codes (9.33381mV)   Noise-free: 8.778 bits"}},
        {DisplayUnits::Ppm,
         {"Samples: 1000   Rate: 1000 Hz   Jitter: 0s", "Mean: 2048 codes (500000 ppm)",
          "Std: 1.4142136 codes (345.267 ppm)", "Peak-to-peak: 4 codes (976.562 ppm)",
          "Min: 2046   Max: 2050 codes (499512 ppm to 500488 ppm)",
          "Effective resolution: 11.5 bits   Noise-free: 10 bits",
          "6.6 sigma peak-to-peak: 9.3338095 codes (2278.76 ppm)   Noise-free: 8.778 bits"}},
        {DisplayUnits::Counts,
         {"Samples: 1000   Rate: 1000 Hz   Jitter: 0s", "Mean: 2048 codes", "Std: 1.4142136 codes",
          "Peak-to-peak: 4 codes", "Min: 2046   Max: 2050 codes",
          "Effective resolution: 11.5 bits   Noise-free: 10 bits",
          "6.6 sigma peak-to-peak: 9.3338095 codes   Noise-free: 8.778 bits"}},
    };
    const auto codes = Codes();
    const auto stamps = Stamps(codes.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(UnitName(c.units));
        NoiseAnalysisView view;
        view.Analyse(codes, stamps, Model(c.units));
        const auto& lines = view.FigureLines();
        // One line more than the table lists: the noise density comes last and is checked apart.
        // The ASSERT also makes sure that there is a last line to leave out.
        ASSERT_EQ(lines.size(), c.lines.size() + 1);
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end() - 1), c.lines);
        // Only the start of the line and its unit are checked, not the number; nV/rtHz may appear
        // only when the display is in volts.
        EXPECT_EQ(lines.back().rfind("Noise density: ", 0), 0u) << lines.back();
        EXPECT_EQ(lines.back().find("nV/rtHz") != std::string::npos, c.units == DisplayUnits::Volts);
    }
}

// A missed sample (one interval of 2 ms among 1 ms ones) is said beside the
// jitter it inflates.
TEST(NoiseAnalysisView, GapsInTheHostTimesAreSaid) {
    const auto codes = Codes();
    std::vector<std::int64_t> stamps = Stamps(codes.size());
    // Moving all later samples by 1 ms stretches just the interval from 599 to 600, to 2 ms.
    // Moving sample 600 alone would put it on the time of sample 601.
    for (std::size_t i = 600; i < stamps.size(); ++i) stamps[i] += 1'000'000;
    NoiseAnalysisView view;
    view.Analyse(codes, stamps, Model(DisplayUnits::Counts));
    EXPECT_NE(view.FigureLines().front().find("   Gaps: 1 (longest 2ms)"), std::string::npos)
        << view.FigureLines().front();
}

// What the picture holds with and without sample times: loaded samples have
// none, so there is no rate to put under a spectrum or an Allan deviation.
TEST(NoiseAnalysisView, DrawsTheFiguresAndBothLogLogPlotsOnlyWithTimes) {
    const auto codes = Codes();
    // A single sample without a time is enough to lose the rate for the whole record.
    std::vector<std::int64_t> partly = Stamps(codes.size());
    partly[500] = SampleWindow::kNoStamp;
    const struct {
        const char* name;
        std::vector<std::int64_t> stamps;
        bool traces;
    } cases[] = {
        {"timed", Stamps(codes.size()), true},
        {"untimed", std::vector<std::int64_t>(codes.size(), SampleWindow::kNoStamp), false},
        {"one sample untimed", partly, false},
    };
    // Collects the total of drawn points by whether traces are expected: two entries under false,
    // one under true.
    std::map<bool, std::vector<std::size_t>> polylines;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NoiseAnalysisView view;
        view.Analyse(codes, c.stamps, Model(DisplayUnits::Volts));
        // HasRate and the drawing must agree; the points are counted below.
        EXPECT_EQ(view.HasRate(), c.traces);
        RecordingDeviceContext dc(400, 600);
        view.Draw(dc, 400, 600, false);
        std::vector<std::string> texts;
        for (const auto& call : dc.texts) texts.push_back(call.text);
        // The figure lines are drawn whole, one text call for each, so the picture and FigureLines
        // cannot differ.
        for (const std::string& line : view.FigureLines()) {
            EXPECT_NE(std::find(texts.begin(), texts.end(), line), texts.end()) << line;
        }
        // The axis titles are drawn even when the plots have nothing to show.
        for (const char* title : {NoiseAnalysisView::kSpectrumXTitle, NoiseAnalysisView::kSpectrumYTitle,
                                  NoiseAnalysisView::kAllanXTitle, NoiseAnalysisView::kAllanYTitle}) {
            EXPECT_NE(std::find(texts.begin(), texts.end(), title), texts.end()) << title;
        }
        // An empty plot still draws its (empty) trace; the points tell.
        std::size_t points = 0;
        for (const auto& call : dc.polylines) points += call.points.size();
        polylines[c.traces].push_back(points);
        if (!c.traces) {
            EXPECT_EQ(view.FigureLines().front(), "Samples: 1000   Rate: no sample times");
            // Honestly empty: the texts are the figures and the titles,
            // with no decade invented for an axis ("1", "100k", ">9T").
            EXPECT_EQ(texts.size(), view.FigureLines().size() + 4);
        }
    }
    // Both untimed cases must draw no point at all; the timed one only has to draw some.
    EXPECT_EQ(polylines[false], (std::vector<std::size_t>{0, 0}));
    EXPECT_GT(polylines[true][0], 0u) << "the two traces";
}

// The Allan plot carries a bar (and two caps) per point in the data colour;
// the spectrum has none, or the counts would double.
TEST(NoiseAnalysisView, DrawsTheAllanDeviationsIntervalAsErrorBars) {
    const auto codes = Codes();
    NoiseAnalysisView view;
    view.Analyse(codes, Stamps(codes.size()), Model(DisplayUnits::Volts));
    // The bounds have one row for each point of the Allan plot, so the number of rows is the
    // number of bars to expect.
    const AnalysisCurve* bounds = view.Result().Curve("adev_bounds");
    ASSERT_NE(bounds, nullptr);
    // Guards the counts below: with no rows, a drawing without bars would pass as well.
    ASSERT_GT(bounds->Rows(), 3u);
    RecordingDeviceContext dc(800, 400);
    view.Draw(dc, 800, 400, false);
    const ColorRef data = MakeColorRef(0, 32, 96);
    std::size_t vertical = 0;
    std::size_t caps = 0;
    for (const auto& line : dc.lines) {
        // The data colour separates the bars from lines drawn in other colours, such as those of a
        // frame.
        if (line.pen.color != data) continue;
        // A bar is recorded from its lower end to its upper end, and y grows downwards, so from.y
        // is the larger. The comparisons add 0 or 1 to the counts.
        vertical += line.from.x == line.to.x && line.from.y > line.to.y;
        // The length tells a cap from other level lines in the same colour: kErrorBarCap to either
        // side of the middle pixel, plus that pixel.
        caps += line.from.y == line.to.y && line.to.x - line.from.x == 2 * kErrorBarCap + 1;
    }
    EXPECT_EQ(vertical, bounds->Rows());
    // A cap at the lower and one at the upper end of each bar.
    EXPECT_EQ(caps, 2 * bounds->Rows());
}

TEST(NoiseAnalysisView, NoSamplesSayNoMore) {
    NoiseAnalysisView view;
    // With no samples there is one line only, and neither a rate nor a unit is mentioned.
    view.Analyse({}, {}, Model(DisplayUnits::Volts));
    EXPECT_EQ(view.FigureLines(), std::vector<std::string>{"No samples"});
    EXPECT_EQ(view.Figures().count, 0);
}

TEST(NoiseAnalysisPanel, AnalysesAtMostEveryQuarterSecond) {
    ScriptedShell shell;
    NoiseAnalysisPanel panel(shell);
    // The time is read once and passed on, so the limits of 249 and 250 ms are exact and need no
    // waiting.
    const auto start = NoiseAnalysisPanel::Clock::now();
    EXPECT_TRUE(panel.Due(start)) << "a new panel analyses at once";
    const auto codes = Codes();
    panel.Analyse(codes, Stamps(codes.size()), Model(DisplayUnits::Volts), start);
    // The pause starts with the time passed to Analyse.
    EXPECT_FALSE(panel.Due(start + 249ms));
    EXPECT_TRUE(panel.Due(start + 250ms));
}

TEST(NoiseAnalysisPanel, ExportsThePictureAsPngAndPrintsThroughTheWindow) {
    TempFolder folder;
    ScriptedShell shell;
    NoiseAnalysisPanel panel(shell);
    // The exported picture takes the width of the panel, so it is set to a known value here.
    panel.resize(NoiseAnalysisPanel::kPreferredWidth, 500);
    const auto codes = Codes();
    panel.Analyse(codes, Stamps(codes.size()), Model(DisplayUnits::Volts), NoiseAnalysisPanel::Clock::now());

    const auto png = folder / "noise.png";
    // The answer must be queued before the click, as the click asks for the path at once.
    shell.QueueSavePath(png.string());
    QTest::mouseClick(panel.PngButton(), Qt::LeftButton);
    // Reading the file back shows that a valid image was written, not merely that a file exists.
    const QImage written(QString::fromStdString(png.string()));
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.width(), NoiseAnalysisPanel::kPreferredWidth);
    // A pixel near the corner lies outside the figures and plots, so it shows the white
    // background.
    EXPECT_EQ(written.pixelColor(1, 1), QColor(Qt::white));
    ASSERT_EQ(shell.FileDialogs().size(), 1u);
    EXPECT_EQ(shell.FileDialogs()[0].request.defaultExtension, "png");

    // The first export is removed, or the check after the cancelled one would find the old file.
    std::filesystem::remove(png);
    shell.QueueSavePath(std::nullopt);
    EXPECT_FALSE(panel.ExportPng()) << "cancelled";
    EXPECT_FALSE(std::filesystem::exists(png));

    // The folder does not exist, so the file cannot be written.
    shell.QueueSavePath((folder / "missing" / "noise.png").string());
    EXPECT_FALSE(panel.ExportPng());
    // Exactly one box since the start of the test: the failed write reports itself, while the
    // successful and the cancelled export say nothing.
    ASSERT_EQ(shell.Boxes().size(), 1u);
    EXPECT_EQ(shell.Boxes()[0].request.title, "Export PNG");

    // The panel does not print by itself: it emits a signal and leaves the printing to whoever is
    // connected.
    QSignalSpy print(&panel, &NoiseAnalysisPanel::printRequested);
    QTest::mouseClick(panel.PrintButton(), Qt::LeftButton);
    EXPECT_EQ(print.count(), 1);
}

}  // namespace

}  // namespace tz4870
