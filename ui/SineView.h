#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "analysis/SineAnalysis.h"
#include "plot/LinePlot.h"

namespace tz4870 {

class DeviceContext;

// What the sine analysis panel shows, apart from the widget: the dynamic
// figures of the display window's codes and their spectrum in dB against
// the fundamental, the fundamental and each harmonic marked. It draws onto
// any device context, so the screen, the printed page and the PNG export
// show one picture.
class SineView {
  public:
    using Outcome = std::variant<SineResult, std::string>;

    // The analysis at `periodMs` between samples when given (a loaded file's
    // log period); else with the samples' own host times (nanoseconds) when
    // every sample has one and they advance; uniform at 1 Hz otherwise
    // (loaded samples have none), which a warning then says. A refusal is
    // the analysis's own message.
    static Outcome Analyse(std::span<const std::int32_t> codes, std::span<const std::int64_t> stamps,
                           const SineOptions& options, std::optional<double> periodMs = std::nullopt);

    SineView();
    void Show(Outcome outcome, std::int64_t samples);

    const std::optional<SineResult>& Result() const { return result; }
    // The codes the figures or the refusal are of.
    std::int64_t Samples() const { return samples; }
    // The text lines above the spectrum, as drawn.
    std::vector<std::string> FigureLines() const;
    // The markers drawn over the spectrum at their (frequency, dB): "F" for
    // the fundamental, then each harmonic's order.
    std::vector<std::pair<std::string, std::pair<double, double>>> Markers() const;

    // The lines, then the spectrum. Printing draws in black on white.
    void Draw(DeviceContext& dc, std::int32_t width, std::int32_t height, bool printing);

    static constexpr const char* kFrequencyTitle = "Frequency (Hz)";
    static constexpr const char* kBinTitle = "Frequency (bin)";
    static constexpr const char* kLevelTitle = "Level (dBc)";
    static constexpr const char* kNoTimesWarning =
        "no sample times: frequencies are in cycles per sample (a rate of 1 Hz)";

  private:
    void DrawMarkers(DeviceContext& dc);

    std::optional<SineResult> result;
    std::string refusal = "No samples";
    std::int64_t samples = 0;
    LinePlot spectrum;
    // The spectrum's x per hertz: 1, or the bins of a record without times.
    double xPerHz = 1.0;
};

}  // namespace tz4870
