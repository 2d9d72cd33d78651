#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "analysis/CodeDensity.h"
#include "plot/LinePlot.h"

namespace tz4870 {

class DeviceContext;

// What the linearity panel shows, apart from the widget: the code-density
// figures of the display window's codes, the record length a wanted DNL
// bound needs, and DNL and INL against the code. It draws onto any device
// context, so the screen, the printed page and the PNG export show one
// picture.
class LinearityView {
  public:
    // The figures, or the analysis's own reason why the record gives none.
    using Outcome = std::variant<CodeDensityResult, std::string>;

    // The converter's codes: straight binary up to 14 bits, two's complement
    // above, as the boards code them.
    static std::pair<std::int32_t, std::int32_t> CodeRange(std::int32_t bits);
    // The analysis itself, safe on any thread: the whole range must be
    // overdriven unless `options` names a window of codes.
    static Outcome Analyse(std::span<const std::int32_t> codes, CodeDensityOptions options,
                           std::int32_t bits);

    LinearityView();

    // Shows an outcome of Analyse for `samples` codes, its INL against `line`.
    void Show(Outcome outcome, std::int64_t samples, CodeDensityOptions::Line line);
    // What the planner works from: the record length for ±`betaLsb` over
    // the window's codes (the converter's range without one) at the
    // measured rate (0: none measured).
    void SetPlan(CodeDensityOptions options, std::int32_t bits, double betaLsb, double sampleRateHz);

    const std::optional<CodeDensityResult>& Result() const { return result; }
    // The codes the figures or the refusal are of.
    std::int64_t Samples() const { return samples; }
    // The text lines above the plots, as drawn.
    std::vector<std::string> FigureLines() const;

    // The lines, then DNL above INL. Printing draws in black on white.
    void Draw(DeviceContext& dc, std::int32_t width, std::int32_t height, bool printing);

    static constexpr const char* kCodeTitle = "Code";
    static constexpr const char* kDnlTitle = "DNL (LSB)";
    static constexpr const char* kInlTitle = "INL (LSB)";

  private:
    std::string PlanLine() const;

    std::optional<CodeDensityResult> result;
    std::string refusal = "No samples";
    std::int64_t samples = 0;
    CodeDensityOptions::Line shownLine = CodeDensityOptions::Line::BestFit;
    CodeDensityOptions planOptions;
    std::int32_t planBits = 12;
    double planBeta = 0.1;
    double planRateHz = 0.0;
    LinePlot dnl;
    LinePlot inl;
};

}  // namespace tz4870
