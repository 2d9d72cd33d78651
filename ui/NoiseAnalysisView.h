#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "analysis/AnalysisResult.h"
#include "analysis/NoiseFigures.h"
#include "analysis/SampleIntervals.h"
#include "display/DisplayModel.h"
#include "plot/LinePlot.h"

namespace tz4870 {

class DeviceContext;

// What the noise analysis panel shows, apart from the widget: the figures of
// the display window's samples in codes and in the display units, the rate
// and jitter measured from their host times, and the spectral density and
// Allan deviation as log-log plots. It draws onto any device context, so the
// screen, the printed page and the PNG export show one picture.
class NoiseAnalysisView {
  public:
    // Analyses `samples` (whole ADC codes) with `stamps`, their host times
    // in nanoseconds (negative for none). The spectrum and the Allan
    // deviation need the rate, so they are drawn only when every sample has
    // a time and the times span more than zero.
    void Analyse(std::span<const std::int32_t> samples, std::span<const std::int64_t> stamps,
                 const DisplayModel& model);

    // The text lines above the plots, as drawn.
    const std::vector<std::string>& FigureLines() const { return lines; }
    const NoiseFigures& Figures() const { return figures; }
    // The analysis behind the lines and the plots, as tz4870-cli analyze
    // prints it.
    const AnalysisResult& Result() const { return result; }
    const SampleIntervals& Intervals() const { return intervals; }
    bool HasRate() const { return intervals.sampleRateHz > 0; }

    // The whole picture into width x height from logical (0, 0): the lines,
    // then the two plots, side by side when the area is at least twice as
    // wide as high or too short to stack them, stacked otherwise. Printing
    // draws in black on white.
    void Draw(DeviceContext& dc, std::int32_t width, std::int32_t height, bool printing);

    static constexpr const char* kSpectrumXTitle = "Frequency (Hz)";
    static constexpr const char* kSpectrumYTitle = "ASD (codes/rtHz)";
    static constexpr const char* kAllanXTitle = "Tau (s)";
    static constexpr const char* kAllanYTitle = "ADEV (codes)";

  private:
    NoiseFigures figures;
    AnalysisResult result;
    SampleIntervals intervals;
    std::vector<std::string> lines{"No samples"};
    LinePlot spectrum;
    LinePlot allan;
};

}  // namespace tz4870
