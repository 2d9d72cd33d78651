/*
 * Checks the code-density linearity analysis twice: as a view fed directly, and as a panel driven
 * through its controls. The view tests pass codes to the static Analyse, hand the outcome to Show,
 * and read back the text lines or a recorded drawing; a plan set by SetPlan adds its own last
 * line, with or without a record. The panel tests set the choice fields, call Analyse with a time
 * of their own, and wait with WaitShown before they read the view, because the work runs on
 * another thread. Expected texts are compared literally, so a change of wording or rounding shows
 * up here.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/draw/RecordingDeviceContext.h"
#include "platform/shell/ScriptedShell.h"
#include "tests/ui/AnalysisCodes.h"
#include "tests/ui/WaitShown.h"
#include "ui/LinearityPanel.h"
#include "ui/LinearityView.h"

namespace tz4870 {

namespace {

using namespace std::chrono_literals;

// Looks for a part of a line, not a whole one, and gives false for an empty list.
bool Contains(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

// Sets only the input and the window; the line and the other options keep their defaults. Without
// a window the analysis is not narrowed to a range of codes.
CodeDensityOptions Options(CodeDensityOptions::Input input,
                           std::optional<std::pair<std::int32_t, std::int32_t>> window = std::nullopt) {
    CodeDensityOptions options;
    options.input = input;
    options.window = window;
    return options;
}

// Searches the finished text, where a division by zero or an undefined figure would be printed as
// "nan" or "inf". A word that holds these letters would fail it too.
bool NoNumberMissing(const std::vector<std::string>& lines) {
    return !Contains(lines, "nan") && !Contains(lines, "inf");
}

TEST(LinearityView, TheConvertersRangeFollowsItsCoding) {
    // Up to 14 bits the expected ranges are unsigned, 0 to 2^bits - 1; at 16 and 20 bits they are
    // two's complement, -2^(bits-1) to 2^(bits-1) - 1.
    EXPECT_EQ(LinearityView::CodeRange(12), std::pair(0, 4095));
    EXPECT_EQ(LinearityView::CodeRange(14), std::pair(0, 16383));
    EXPECT_EQ(LinearityView::CodeRange(16), std::pair(-32768, 32767));
    EXPECT_EQ(LinearityView::CodeRange(20), std::pair(-524288, 524287));
}

TEST(LinearityView, FiguresOfAnOverdrivenSineWithAMissingCode) {
    // 2100 is more than 2048, half of a 12-bit range, so the sine is clipped at both ends; the
    // refusal test below uses 1500, which is not enough.
    std::vector<std::int32_t> codes = IdealSineCodes(200000, 2100, 0.0012345);
    // Code 1000 never comes out: its hits go to the code below.
    std::replace(codes.begin(), codes.end(), 1000, 999);
    LinearityView view;
    // The default options ask for a sine input, and 12 bits give the codes 0 to 4095. The number
    // of samples is passed beside the result, so it can be shown even when there is no result.
    view.Show(LinearityView::Analyse(codes, CodeDensityOptions{}, 12),
              static_cast<std::int64_t>(codes.size()), CodeDensityOptions::Line::BestFit);

    // An ASSERT, because the next line dereferences the result.
    ASSERT_TRUE(view.Result());
    EXPECT_EQ(view.Result()->missingCodes, std::vector<std::int32_t>{1000});
    const std::vector<std::string> lines = view.FigureLines();
    // The end codes 0 and 4095 are left out: they collect the clipped parts of the sine, so their
    // hits say nothing about their width.
    EXPECT_EQ(lines.front(), "Samples: 200000   Codes 1 to 4094 (sine input)");
    // rfind with position 0 is a test for a prefix. A code with no hits has a width of 0 LSB and
    // so a DNL of 0 - 1 = -1, the lowest there can be; the upper figure is left open.
    EXPECT_EQ(lines[1].rfind("DNL: -1 to ", 0), 0u) << lines[1];
    EXPECT_TRUE(Contains(lines, "INL (best-fit): ")) << "the line chosen";
    // The count comes first, then the codes: one code is missing, and it is 1000.
    EXPECT_TRUE(Contains(lines, "Missing codes: 1: 1000"));
    EXPECT_TRUE(Contains(lines, "LSB at 99 %"));
    EXPECT_TRUE(NoNumberMissing(lines));

    RecordingDeviceContext dc(400, 600);
    view.Draw(dc, 400, 600, false);
    std::vector<std::size_t> traces;
    // Keeps the number of points of each polyline, though only the number of polylines is checked.
    for (const auto& polyline : dc.polylines) traces.push_back(polyline.points.size());
    EXPECT_GE(traces.size(), 2u) << "DNL and INL drawn";
}

// A record that cannot give the figures says why, in the analysis's words,
// and the planner still answers: it needs no record.
TEST(LinearityView, ARefusalIsTheAnalysisMessageAndThePlanStays) {
    // The text in "says" is only a part of the message, so the wording around it may change.
    const struct {
        const char* name;
        std::vector<std::int32_t> codes;
        CodeDensityOptions options;
        const char* says;
    } cases[] = {
        {"a DC input", std::vector<std::int32_t>(5000, 2048), {}, "the record hits only codes 2048 to 2048"},
        {"not overdriven", IdealSineCodes(20000, 1500, 0.0012345), {}, "the input must overdrive both ends"},
        {"window outside", IdealSineCodes(20000, 1500, 0.0012345),
         Options(CodeDensityOptions::Input::Sine, std::pair(10, 20)), "are not inside the codes analysed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LinearityView view;
        // The planner gets 12 bits, a bound of 0.1 LSB and no rate. Show must leave this plan in
        // place when the analysis is refused.
        view.SetPlan(c.options, 12, 0.1, 0.0);
        view.Show(LinearityView::Analyse(c.codes, c.options, 12), static_cast<std::int64_t>(c.codes.size()),
                  CodeDensityOptions::Line::BestFit);
        EXPECT_FALSE(view.Result());
        const std::vector<std::string> lines = view.FigureLines();
        // Exactly the refusal and the plan: no DNL or INL line may appear without a result. The
        // indexing below relies on this size.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].rfind("Samples: " + std::to_string(c.codes.size()) + "   ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
        EXPECT_EQ(lines[1].rfind("Planner: ", 0), 0u) << lines[1];
        EXPECT_TRUE(NoNumberMissing(lines));
    }
    // Neither Show nor SetPlan has been called on this view.
    LinearityView empty;
    EXPECT_EQ(empty.FigureLines().front(), "No samples");
}

// N = π·2^(bits-1)·Z²/β² for a full-scale sine, codes·Z²/β² for a ramp; Z = 2.576.
TEST(LinearityView, ThePlannerGivesTheSamplesAndTheTimeAtTheRate) {
    // Z²/β² is 6.6358/0.01 = 663.58 for 0.1 LSB and 26.54 for 0.5 LSB. The 16-bit sine needs
    // π·32768·663.58 = 6.83e+07 samples, which at 1000 Hz take 68311 s, or 19 h. The window 100 to
    // 200 holds 101 codes, so 101·26.54 gives 2681 samples, or 53.6 s at 50 Hz; its 16 bits do not
    // enter.
    const struct {
        const char* name;
        CodeDensityOptions options;
        std::int32_t bits;
        double beta;
        double rate;
        const char* line;
    } cases[] = {
        {"16-bit sine at 1 kHz",
         {},
         16,
         0.1,
         1000.0,
         "Planner: +/-0.1 LSB needs 6.83e+07 samples, 19 h at 1000 Hz"},
        {"12-bit ramp, no rate", Options(CodeDensityOptions::Input::Ramp), 12, 0.5, 0.0,
         "Planner: +/-0.5 LSB needs 1.087e+05 samples (no sample rate measured)"},
        {"a window of 101 codes", Options(CodeDensityOptions::Input::Ramp, std::pair(100, 200)), 16, 0.5,
         50.0, "Planner: +/-0.5 LSB needs 2681 samples, 53.6 s at 50 Hz"},
        {"no bound", {}, 12, 0.0, 10.0, "Planner: a wanted DNL bound above 0 LSB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LinearityView view;
        // No Show here: the plan has to come out without a record. A rate of 0 means none was
        // measured, and a bound of 0 cannot be planned for, as it would be the divisor.
        view.SetPlan(c.options, c.bits, c.beta, c.rate);
        EXPECT_EQ(view.FigureLines().back(), c.line);
    }
}

TEST(LinearityPanel, TheChoicesMakeTheOptions) {
    ScriptedShell shell;
    LinearityPanel panel(shell);
    // The signal belongs to the base class AnalysisPanel, so the spy takes its address from there.
    QSignalSpy changed(&panel, &AnalysisPanel::choicesChanged);
    EXPECT_EQ(panel.Options().input, CodeDensityOptions::Input::Sine);
    EXPECT_EQ(panel.Options().line, CodeDensityOptions::Line::BestFit);
    EXPECT_FALSE(panel.Options().window);
    EXPECT_EQ(panel.WantedBeta(), LinearityPanel::kDefaultBetaLsb);

    panel.InputChoice()->setCurrentIndex(1);
    panel.LineChoice()->setCurrentIndex(1);
    panel.CodesField()->setText(" -100 : 250 ");
    // setText does not emit editingFinished, so the test emits it as the end of the user's typing.
    emit panel.CodesField()->editingFinished();
    // One signal for each of the three changes: the input, the line and the codes.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(panel.Options().input, CodeDensityOptions::Input::Ramp);
    EXPECT_EQ(panel.Options().line, CodeDensityOptions::Line::EndPoint);
    // Spaces around the numbers are ignored, and negative codes are allowed, as the two's
    // complement ranges need them.
    EXPECT_EQ(panel.Options().window, std::pair(-100, 250));

    // Zero, a negative number and a text that is no number give no bound at all, rather than the
    // default.
    for (const char* bad : {"0", "-1", "x"}) {
        panel.BetaField()->setText(bad);
        EXPECT_FALSE(panel.WantedBeta()) << bad;
    }
}

TEST(LinearityPanel, AnalysesOffTheWindowsThreadAndShowsTheResult) {
    ScriptedShell shell;
    LinearityPanel panel(shell);
    QSignalSpy analysed(&panel, &AnalysisPanel::analysed);
    panel.resize(LinearityPanel::kPreferredWidth, 600);
    // The test hands its own times to Due and Analyse, so the quarter second is checked without
    // sleeping.
    const auto start = LinearityPanel::Clock::now();
    EXPECT_TRUE(panel.Due(start));
    panel.Analyse(IdealSineCodes(100000, 2100, 0.0012345), 12, 2000.0, start);
    EXPECT_EQ(analysed.count(), 1);
    // The wait counts from the time given to Analyse: 249 ms is too early, and 250 ms is the first
    // moment allowed.
    EXPECT_FALSE(panel.Due(start + 249ms));
    EXPECT_TRUE(panel.Due(start + 250ms));
    // The result arrives from another thread; reading the view before this wait could find the old
    // state.
    WaitShown(panel);
    ASSERT_TRUE(panel.View().Result());
    EXPECT_EQ(panel.View().Samples(), 100000);
    EXPECT_NE(panel.View().FigureLines().back().find(" at 2000 Hz"), std::string::npos)
        << "the planner takes the measured rate";

    // A window of codes: only those are analysed, and planned for.
    panel.CodesField()->setText("1000:2000");
    // The new field text counts although editingFinished was not emitted.
    panel.Analyse(IdealSineCodes(100000, 2100, 0.0012345), 12, 2000.0, start + 250ms);
    WaitShown(panel);
    ASSERT_TRUE(panel.View().Result());
    EXPECT_EQ(panel.View().Result()->lo, 1000);
    EXPECT_EQ(panel.View().Result()->hi, 2000);
    // The window holds 1001 codes, and the sine's count shrinks in proportion:
    // π·2048·663.58·1001/4096 = 1.043e+06 samples, which at 2000 Hz take 522 s, or 8.69 min.
    EXPECT_EQ(panel.View().FigureLines().back(),
              "Planner: +/-0.1 LSB needs 1.043e+06 samples, 8.69 min at 2000 Hz");
}

TEST(LinearityPanel, CodesThatAreNotAWindowAreRefusedWithoutAnAnalysis) {
    ScriptedShell shell;
    LinearityPanel panel(shell);
    // One number alone, a reversed range, three parts, and parts that are not numbers.
    for (const char* text : {"100", "200:100", "1:2:3", "a:b"}) {
        SCOPED_TRACE(text);
        panel.CodesField()->setText(text);
        panel.Analyse(IdealSineCodes(20000, 2100, 0.0012345), 12, 0.0, LinearityPanel::Clock::now());
        // Checked straight after the call, with no wait: the refusal is given at once, no work is
        // started, and the message names the expected form.
        EXPECT_FALSE(panel.Busy());
        EXPECT_NE(panel.View().FigureLines().front().find("LO:HI"), std::string::npos);
    }
}

}  // namespace

}  // namespace tz4870
