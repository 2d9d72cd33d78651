/*
 * Checks the sine analysis at two levels. SineView is tested directly: SineView::Analyse turns
 * codes and stamps into an outcome, Show takes it, and the tests read back the result, the figure
 * lines, the markers and the texts drawn into a recording context. SinePanel analyses on another
 * thread, so its test has to run the event loop through WaitShown before it looks at the view. The
 * sines are synthetic, 1500 codes in amplitude, so the expected frequency and noise can be worked
 * out by hand.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QSignalSpy>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "platform/draw/RecordingDeviceContext.h"
#include "platform/shell/ScriptedShell.h"
#include "tests/ui/AnalysisCodes.h"
#include "tests/ui/WaitShown.h"
#include "ui/SinePanel.h"
#include "ui/SineView.h"

namespace tz4870 {

namespace {

using namespace std::chrono_literals;

bool Contains(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

// Sets just the two options the tests vary; the window and the rest keep their defaults.
SineOptions Options(int highestHarmonic, int bits) {
    SineOptions options;
    options.highestHarmonic = highestHarmonic;
    options.bits = bits;
    return options;
}

// Host times 1 ms apart, each off by up to ±`wobbleNs`.
std::vector<std::int64_t> Stamps(std::size_t n, std::int64_t wobbleNs) {
    std::vector<std::int64_t> stamps(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Runs through -3 to 3 and starts again every seven samples, so the wobble is the same on
        // every run. With `wobbleNs` 2000 the first stamp is 2000 ns early, the second 1333 ns
        // early (integer division) and the seventh 2000 ns late.
        const auto wobble = static_cast<std::int64_t>(i % 7) - 3;
        stamps[i] = 3'000'000'000 + static_cast<std::int64_t>(i) * 1'000'000 + wobble * wobbleNs / 3;
    }
    return stamps;
}

// The sine's figures with the samples' own times, and uniform at 1 Hz
// without (loaded samples), which a warning says.
TEST(SineView, FiguresWithTheSamplesOwnTimesOrAtOneHertz) {
    const std::vector<std::int32_t> codes = IdealSineCodes(8192, 1500, 0.0123457);
    // The quantisation noise of 12 bits under a sine of 1500 codes.
    const double idealSinad = 10 * std::log10((1500.0 * 1500.0 / 2) / (1.0 / 12));
    // The same codes in both cases, so the differences come from the stamps alone. At 0.0123457
    // cycles a sample, 1 ms spacing gives 12.3457 Hz; stamps of -1 stand for samples without a
    // time, and the frequency is then read at one sample a second.
    const struct {
        const char* name;
        std::vector<std::int64_t> stamps;
        double frequencyHz;
        bool jitterLimit;
        // Half a unit of band cannot be labelled: without times, the bin.
        const char* xTitle;
    } cases[] = {
        {"timed", Stamps(codes.size(), 2000), 12.3457, true, SineView::kFrequencyTitle},
        {"loaded", std::vector<std::int64_t>(codes.size(), -1), 0.0123457, false, SineView::kBinTitle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SineView view;
        view.Show(SineView::Analyse(codes, c.stamps, Options(9, 12)),
                  static_cast<std::int64_t>(codes.size()));
        // ASSERT rather than EXPECT, as the lines below dereference the result.
        ASSERT_TRUE(view.Result());
        EXPECT_NEAR(view.Result()->frequencyHz, c.frequencyHz, c.frequencyHz * 1e-3);
        EXPECT_NEAR(view.Result()->sinadDb.value(), idealSinad, 1.0);
        EXPECT_EQ(view.Result()->jitterLimitDb.has_value(), c.jitterLimit);
        const std::vector<std::string> lines = view.FigureLines();
        // rfind from position 0 tests for a prefix: the sample count has to open the first line.
        EXPECT_EQ(lines[0].rfind("Samples: 8192   Rate: ", 0), 0u) << lines[0];
        for (const char* figure :
             {"SNR: ", "THD: ", "SINAD: ", "SFDR: ", "ENOB: ", "ENOB-FS: ", "Fit SINAD: ", "Fit ENOB: ",
              "Fit ENOB-FS: ", "Noise floor: ", "Harmonics 2 to 9 (dBc, bh7 window):  2: "}) {
            EXPECT_TRUE(Contains(lines, figure)) << figure;
        }
        // The missing-times texts have to appear without stamps and be absent with them, so both
        // directions are checked.
        EXPECT_EQ(Contains(lines, "Jitter limit: no sample times"), !c.jitterLimit);
        EXPECT_EQ(Contains(lines, SineView::kNoTimesWarning), !c.jitterLimit);
        EXPECT_FALSE(Contains(lines, "nan") || Contains(lines, "inf"));

        RecordingDeviceContext dc(400, 500);
        view.Draw(dc, 400, 500, false);
        EXPECT_TRUE(std::any_of(dc.texts.begin(), dc.texts.end(),
                                [&](const auto& text) { return text.text == c.xTitle; }));
    }
}

TEST(SineView, ARefusalIsTheAnalysisMessage) {
    // Each record trips one check: 100 samples are below the minimum of 256, while 4000 equal ones
    // are long enough and fail for having no signal.
    const struct {
        const char* name;
        std::vector<std::int32_t> codes;
        const char* says;
    } cases[] = {
        {"too few", IdealSineCodes(100, 1500, 0.0123), "a sine needs at least 256"},
        {"constant", std::vector<std::int32_t>(4000, 2048), "the record is constant (every code 2048)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SineView view;
        view.Show(SineView::Analyse(c.codes, {}, SineOptions{}), static_cast<std::int64_t>(c.codes.size()));
        EXPECT_FALSE(view.Result());
        // The refusal takes the place of all figures, as one line; the size is asserted first
        // because that line is then indexed.
        ASSERT_EQ(view.FigureLines().size(), 1u);
        EXPECT_NE(view.FigureLines()[0].find(c.says), std::string::npos) << view.FigureLines()[0];
        EXPECT_TRUE(view.Markers().empty());
    }
}

// The fundamental and each harmonic measured are marked over the spectrum,
// inside its plot area.
TEST(SineView, MarksTheFundamentalAndTheHarmonics) {
    const std::vector<std::int32_t> codes = IdealSineCodes(8192, 1500, 0.0123457);
    SineView view;
    // Harmonics up to 5 give five markers: F for the fundamental, then 2, 3, 4 and 5.
    view.Show(SineView::Analyse(codes, {}, Options(5, 12)), 8192);
    ASSERT_TRUE(view.Result());
    std::vector<std::string> labels;
    for (const auto& marker : view.Markers()) labels.push_back(marker.first);
    EXPECT_EQ(labels, (std::vector<std::string>{"F", "2", "3", "4", "5"}));

    RecordingDeviceContext dc(400, 500);
    view.Draw(dc, 400, 500, false);
    std::vector<std::string> drawn;
    for (const auto& text : dc.texts) {
        // Texts are matched by content alone, so axis titles and other texts are passed over and
        // any text equal to a label has to lie within the canvas height.
        if (std::find(labels.begin(), labels.end(), text.text) == labels.end()) continue;
        drawn.push_back(text.text);
        EXPECT_GE(text.at.y, 0);
        EXPECT_LE(text.at.y, 500);
    }
    // The loop above checks only what was drawn; this one makes sure that no label was left out.
    for (const std::string& label : labels)
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), label), drawn.end()) << label;
}

TEST(SinePanel, AnalysesOffTheWindowsThreadThroughTheWindowChosen) {
    ScriptedShell shell;
    SinePanel panel(shell);
    QSignalSpy changed(&panel, &AnalysisPanel::choicesChanged);
    // Not a whole number of cycles: a rectangular window leaks.
    const std::vector<std::int32_t> codes = IdealSineCodes(8192, 1500, 0.0123457);
    const auto start = SinePanel::Clock::now();
    // The request carries its own time, so the interval can be tested with made-up times instead
    // of real waiting.
    panel.Analyse(codes, {}, 12, start);
    EXPECT_FALSE(panel.Due(start + 249ms));
    WaitShown(panel);
    ASSERT_TRUE(panel.View().Result());
    // Kept as a plain number, because the second analysis replaces the view's result.
    const double blackmanHarris = panel.View().Result()->sinadDb.value();

    // Index 1 is the rectangular window. The change has to be announced once, and before any event
    // loop runs.
    panel.WindowChoice()->setCurrentIndex(1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(panel.Window(), SineOptions::Window::Rectangular);
    panel.Analyse(codes, {}, 12, start + 250ms);
    WaitShown(panel);
    ASSERT_TRUE(panel.View().Result());
    // 8192 samples hold about 101.14 cycles. The fraction left over spreads the sine's power
    // across the spectrum when no taper is applied, and what spreads counts as noise, so SINAD
    // falls by far more than the 10 dB asked for here.
    EXPECT_LT(panel.View().Result()->sinadDb, blackmanHarris - 10);
    EXPECT_TRUE(Contains(panel.View().FigureLines(), "Warning: the record is not coherent"));
}

}  // namespace

}  // namespace tz4870
