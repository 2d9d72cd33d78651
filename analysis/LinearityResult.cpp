/*
 * Lays out a finished code-density analysis as named figures, lists and curves. It computes
 * nothing new: it picks the text for each choice, converts integers to doubles and sets how many
 * digits are shown.
 */
#include "analysis/LinearityResult.h"

namespace tz4870 {

namespace {

// Digits for the nonlinearities in general, followed by the shorter count used in text output.
constexpr int kLsbDigits = 6;
constexpr int kLsbTextDigits = 4;
constexpr int kBetaDigits = 4;
// A record too short for its codes misses thousands; the JSON lists them all.
constexpr std::size_t kMostMissingInText = 20;

// Flattens the pairs row by row under two columns: (5, 0.25) and (6, -0.5) become 5, 0.25, 6,
// -0.5. The digits follow the column order, none for the code and six for the LSB value.
AnalysisCurve CodeCurve(const char* name, const std::vector<std::pair<std::int32_t, double>>& points) {
    AnalysisCurve curve{name, {"code", "lsb"}, {}, false, {0, kLsbDigits}};
    curve.values.reserve(2 * points.size());
    for (const auto& [code, lsb] : points) {
        curve.values.push_back(code);
        curve.values.push_back(lsb);
    }
    return curve;
}

}  // namespace

AnalysisResult LinearityResult(const CodeDensityResult& density) {
    AnalysisResult result;
    result.AddText("input", density.input == CodeDensityOptions::Input::Sine ? "sine" : "ramp");
    result.AddText("line", density.line == CodeDensityOptions::Line::BestFit ? "best-fit" : "end-point");
    result.Add("samples", static_cast<double>(density.samples), "");
    result.AddNumbers("codes", {static_cast<double>(density.lo), static_cast<double>(density.hi)}, "code");
    result.AddCurve(CodeCurve("dnl", density.dnl));
    result.AddCurve(CodeCurve("inl", density.inl));
    result.Add("dnl_min", density.dnlMin, "lsb").Digits(kLsbDigits, kLsbTextDigits);
    result.Add("dnl_max", density.dnlMax, "lsb").Digits(kLsbDigits, kLsbTextDigits);
    result.Add("inl_min", density.inlMin, "lsb").Digits(kLsbDigits, kLsbTextDigits);
    result.Add("inl_max", density.inlMax, "lsb").Digits(kLsbDigits, kLsbTextDigits);
    // The full list is stored; the limit of 20 bears on the text output alone.
    result.AddNumbers("missing_codes", {density.missingCodes.begin(), density.missingCodes.end()}, "code")
        .textMost = kMostMissingInText;
    result.Add("hits_per_code", density.hitsPerCode, "").Digits(kLsbDigits);
    result.Add("beta_lsb_99", density.betaLsb99, "lsb").Digits(kBetaDigits);
    return result;
}

}  // namespace tz4870
