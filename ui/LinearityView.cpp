/*
 * Turns a code-density outcome into lines of figures and two plots, DNL above INL. Analyse is
 * static and touches no view, so it can run on another thread; Show then stores its outcome and
 * builds the plots, and Draw lays out what is stored. The plan is kept apart from the outcome, so
 * its line appears with or without a result. Neither Show nor SetPlan repaints anything: the owner
 * has to draw again.
 */
#include "ui/LinearityView.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "analysis/CodeHistogram.h"
#include "analysis/NumberFormat.h"
#include "platform/draw/DeviceContext.h"
#include "plot/XYPlot.h"
#include "ui/FiguresPage.h"
#include "ui/TextLines.h"

namespace tz4870 {

namespace {

constexpr std::size_t kMostMissingShown = 8;

std::vector<std::pair<double, double>> Points(const std::vector<std::pair<std::int32_t, double>>& values) {
    std::vector<std::pair<double, double>> points;
    points.reserve(values.size());
    for (const auto& [code, lsb] : values) points.emplace_back(code, lsb);
    return points;
}

// A record length's time in the unit a person plans with.
std::string Duration(double seconds) {
    // Each limit is two of the next unit, except that minutes run to two hours: 90 s stays in
    // seconds, 5400 s becomes 90 min, 36000 s becomes 10 h and 172800 s becomes 2 days.
    if (seconds < 120) return FormatNumber(seconds, 3) + " s";
    if (seconds < 7200) return FormatNumber(seconds / 60, 3) + " min";
    if (seconds < 172800) return FormatNumber(seconds / 3600, 3) + " h";
    return FormatNumber(seconds / 86400, 3) + " days";
}

const char* InputName(CodeDensityOptions::Input input) {
    return input == CodeDensityOptions::Input::Sine ? "sine" : "ramp";
}

const char* LineName(CodeDensityOptions::Line line) {
    return line == CodeDensityOptions::Line::BestFit ? "best-fit" : "end-point";
}

}  // namespace

// Up to 14 bits the codes count from zero, above that they are signed: 12 bits give 0 to 4095, 16
// bits give -32768 to 32767.
std::pair<std::int32_t, std::int32_t> LinearityView::CodeRange(std::int32_t bits) {
    if (bits <= 14) return {0, (1 << bits) - 1};
    return {-(1 << (bits - 1)), (1 << (bits - 1)) - 1};
}

LinearityView::Outcome LinearityView::Analyse(std::span<const std::int32_t> codes, CodeDensityOptions options,
                                              std::int32_t bits) {
    // The converter's full range is filled in only when the user gave no window of codes.
    if (!options.window) options.range = CodeRange(bits);
    try {
        CodeHistogram histogram;
        histogram.Add(codes);
        return AnalyseCodeDensity(histogram, options);
    } catch (const std::invalid_argument& error) {
        return std::string(error.what());
    }
}

LinearityView::LinearityView() {
    Show(std::string("No samples"), 0, CodeDensityOptions::Line::BestFit);
}

void LinearityView::Show(Outcome outcome, std::int64_t sampleCount, CodeDensityOptions::Line line) {
    samples = sampleCount;
    shownLine = line;
    if (auto* figures = std::get_if<CodeDensityResult>(&outcome)) {
        result = std::move(*figures);
        refusal.clear();
        dnl = XYPlot(Points(result->dnl), kCodeTitle, kDnlTitle);
        inl = XYPlot(Points(result->inl), kCodeTitle, kInlTitle);
        return;
    }
    // The old result and its curves go together, so that a refusal never stands above plots of an
    // earlier record. With no samples the outcome's own text gives way to "No samples".
    result.reset();
    refusal = samples == 0 ? std::string("No samples") : std::get<std::string>(outcome);
    dnl = XYPlot({}, kCodeTitle, kDnlTitle);
    inl = XYPlot({}, kCodeTitle, kInlTitle);
}

void LinearityView::SetPlan(CodeDensityOptions options, std::int32_t bits, double betaLsb,
                            double sampleRateHz) {
    planOptions = std::move(options);
    planBits = bits;
    planBeta = betaLsb;
    planRateHz = sampleRateHz;
}

std::string LinearityView::PlanLine() const {
    // Both ends of a window count, so 0 to 255 is 256 codes; without a window a 12-bit converter
    // has 2^12 = 4096.
    const double codes = planOptions.window
                             ? static_cast<double>(planOptions.window->second - planOptions.window->first + 1)
                             : std::ldexp(1.0, planBits);
    // Tested before planning, so PlanCodeDensity is never given a bound of zero or NaN.
    if (!(planBeta > 0)) return "Planner: a wanted DNL bound above 0 LSB";
    const CodeDensityPlan plan = PlanCodeDensity(planOptions.input, codes, planBeta, planRateHz);
    std::string line = "Planner: +/-" + FormatNumber(planBeta, 3) + " LSB needs " +
                       FormatNumber(std::ceil(plan.samples), 4) + " samples";
    // A rate of 0 means none was measured; the sample count still holds, only the time is left
    // out.
    if (planRateHz > 0) {
        line += ", " + Duration(plan.seconds) + " at " + FormatNumber(planRateHz, 4) + " Hz";
    } else {
        line += " (no sample rate measured)";
    }
    return line;
}

std::vector<std::string> LinearityView::FigureLines() const {
    std::vector<std::string> lines;
    if (!result) {
        lines.push_back(samples == 0 ? refusal : "Samples: " + std::to_string(samples) + "   " + refusal);
        lines.push_back(PlanLine());
        return lines;
    }
    const CodeDensityResult& r = *result;
    lines.push_back("Samples: " + std::to_string(r.samples) + "   Codes " + std::to_string(r.lo) + " to " +
                    std::to_string(r.hi) + " (" + InputName(r.input) + " input)");
    lines.push_back("DNL: " + FormatNumber(r.dnlMin, 3) + " to " + FormatNumber(r.dnlMax, 3) + " LSB");
    lines.push_back("INL (" + std::string(LineName(shownLine)) + "): " + FormatNumber(r.inlMin, 3) + " to " +
                    FormatNumber(r.inlMax, 3) + " LSB");
    std::string missing = "Missing codes: ";
    if (r.missingCodes.empty()) {
        missing += "none";
    } else {
        missing += std::to_string(r.missingCodes.size()) + ":";
        // The count is always whole, the list is cut: with 10 missing codes the line says 10,
        // names the first 8 and ends in dots.
        const std::size_t shown = std::min(r.missingCodes.size(), kMostMissingShown);
        for (std::size_t i = 0; i < shown; ++i) missing += ' ' + std::to_string(r.missingCodes[i]);
        if (shown < r.missingCodes.size()) missing += " ...";
    }
    lines.push_back(missing);
    lines.push_back("Samples per code: " + FormatNumber(r.hitsPerCode, 4) + "   DNL +/-" +
                    FormatNumber(r.betaLsb99, 3) + " LSB at 99 %");
    lines.push_back(PlanLine());
    return lines;
}

void LinearityView::Draw(DeviceContext& dc, std::int32_t width, std::int32_t height, bool printing) {
    FiguresPage page(dc, width, height);
    const std::int32_t margin = page.Margin();
    // The text is drawn first because the height it takes decides where the plots begin.
    const std::int32_t y = DrawTextLines(dc, FigureLines(), margin, margin, width - 2 * margin) + margin;

    // The plots halve what is left: at height 420 with y at 120 each gets 150. If the text fills
    // the page they get 0, not a negative height.
    const std::int32_t plotHeight = std::max(0, (height - y) / 2);
    page.DrawPlot(dnl, 0, y, width, plotHeight, printing);
    page.DrawPlot(inl, 0, y + plotHeight, width, plotHeight, printing);
}

}  // namespace tz4870
