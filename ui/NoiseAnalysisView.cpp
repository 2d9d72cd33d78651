/*
 * Turns a window of ADC codes and their host times into text lines and two log-log plots. Analyse
 * does the computing and keeps everything in members; Draw only lays out what is there, so one
 * analysis can be drawn at several sizes and on several devices. Whether a sample rate could be
 * measured decides which lines and curves appear.
 */
#include "ui/NoiseAnalysisView.h"

#include <algorithm>
#include <utility>

#include "analysis/AllanTable.h"
#include "analysis/NoiseAnalysis.h"
#include "analysis/NumberFormat.h"
#include "platform/draw/DeviceContext.h"
#include "plot/LogLogPlot.h"
#include "plot/Ticks.h"
#include "ui/FiguresPage.h"

namespace tz4870 {

namespace {

// The rotated value-axis titles and four decades of labels need this much
// height each.
constexpr std::int32_t kMinimumStackedPlotHeight = 160;

// A value in the display units: volts with an SI prefix (V, mV, µV), PPM
// and codes as plain numbers.
std::string InUnits(double value, const DisplayModel& model) {
    switch (model.units) {
        case DisplayUnits::Volts:
            return FormatSiValue(value) + "V";
        case DisplayUnits::Ppm:
            return FormatNumber(value, 6) + " ppm";
        case DisplayUnits::Counts:
            // Counts leaves the switch for the return below it, so every path yields a string.
            break;
    }
    return FormatNumber(value, 6) + " counts";
}

// The codes are always given. The bracketed value is left out when the display is in counts, where
// it would only say the same again.
std::string Both(const char* name, double codes, double units, const DisplayModel& model) {
    std::string line = std::string(name) + ": " + FormatNumber(codes, 8) + " codes";
    if (model.units != DisplayUnits::Counts) line += " (" + InUnits(units, model) + ")";
    return line;
}

// One missing time is enough to reject the whole set: stamps of 0, 5 and -1 for three samples give
// false. Zero counts as a time.
bool AllStamped(std::span<const std::int64_t> stamps, std::size_t count) {
    return stamps.size() == count &&
           std::all_of(stamps.begin(), stamps.end(), [](std::int64_t s) { return s >= 0; });
}

}  // namespace

void NoiseAnalysisView::Analyse(std::span<const std::int32_t> samples, std::span<const std::int64_t> stamps,
                                const DisplayModel& model) {
    figures = ComputeNoiseFigures(samples, model.resolutionBits);
    intervals = AllStamped(stamps, samples.size()) ? MeasureSampleIntervals(stamps) : SampleIntervals{};
    lines.clear();
    // Everything from the previous window is cleared here, otherwise its plots would remain below
    // the "No samples" line.
    if (figures.count == 0) {
        lines.push_back("No samples");
        result = AnalysisResult{};
        spectrum = LinePlot{};
        allan = LinePlot{};
        return;
    }
    // This InUnits belongs to the figures and multiplies them by the model's scale; the helper
    // above only formats a single value.
    const NoiseFigures units = figures.InUnits(model.Scale());
    std::string first = "Samples: " + std::to_string(figures.count);
    if (HasRate()) {
        first += "   Rate: " + FormatNumber(intervals.sampleRateHz, 6) +
                 " Hz   Jitter: " + FormatSiValue(intervals.jitterSeconds) + "s";
        if (intervals.gaps > 0) {
            first += "   Gaps: " + std::to_string(intervals.gaps) + " (longest " +
                     FormatSiValue(intervals.longestSeconds) + "s)";
        }
    } else {
        first += "   Rate: no sample times";
    }
    lines.push_back(first);
    lines.push_back(Both("Mean", figures.mean, units.mean, model));
    lines.push_back(Both("Std", figures.std, units.std, model));
    lines.push_back(Both("Peak-to-peak", figures.peakToPeak, units.peakToPeak, model));
    lines.push_back("Min: " + FormatNumber(figures.min, 10) + "   Max: " + FormatNumber(figures.max, 10) +
                    " codes" +
                    (model.units == DisplayUnits::Counts
                         ? std::string()
                         : " (" + InUnits(units.min, model) + " to " + InUnits(units.max, model) + ")"));
    lines.push_back("Effective resolution: " + FormatNumber(figures.effectiveResolutionBits, 4) +
                    " bits   Noise-free: " + FormatNumber(figures.noiseFreeResolutionBits, 4) + " bits");

    NoiseScale scale;
    scale.resolutionBits = model.resolutionBits;
    scale.voltsPerCode = model.Scale();
    if (HasRate()) scale.sampleRateHz = intervals.sampleRateHz;
    result = AnalyseNoise(figures, samples, scale);
    // A value the analysis did not supply simply drops its line. The noise-free bits are read
    // without a test, so the analysis must supply the two together.
    if (const auto sixSigma = result.Value("peak_to_peak_6p6sigma")) {
        lines.push_back(Both("6.6 sigma peak-to-peak", *sixSigma, kNoiseFreeSigmas * units.std, model) +
                        "   Noise-free: " +
                        FormatNumber(*result.Value("noise_free_resolution_bits_6p6sigma"), 4) + " bits");
    }
    if (const auto density = result.Value("noise_density_codes_per_rthz")) {
        std::string line = "Noise density: " + FormatNumber(*density, 4) + " codes/rtHz";
        // The nanovolt figure rests on voltsPerCode, which was filled from the model's scale and
        // is a voltage only when the display is in volts.
        if (model.InVolts())
            line += " (" + FormatNumber(*result.Value("noise_density_nv_per_rthz"), 4) + " nV/rtHz)";
        lines.push_back(line);
    }
    // A curve missing from the result becomes an empty list, so its plot is replaced by one
    // without points instead of keeping old data.
    const auto pairs = [this](const char* name) {
        const AnalysisCurve* curve = result.Curve(name);
        return curve ? curve->Pairs() : std::vector<std::pair<double, double>>{};
    };
    spectrum = LogLogPlot(pairs("asd"), kSpectrumXTitle, kSpectrumYTitle);
    allan = LogLogPlot(pairs("adev"), kAllanXTitle, kAllanYTitle, AllanBounds(result));
}

void NoiseAnalysisView::Draw(DeviceContext& dc, std::int32_t width, std::int32_t height, bool printing) {
    FiguresPage page(dc, width, height);
    const std::int32_t margin = page.Margin();
    std::int32_t y = margin;
    for (const std::string& line : lines) {
        dc.TextOut(margin, y, line);
        y += page.LineHeight();
    }
    y += margin;

    // The choice depends on the space left under the lines, not on the full height. At width 800,
    // a remaining 500 stacks the plots at 800 x 250 each, while 300 is below 2 * 160 and puts them
    // side by side at 400 x 300.
    const std::int32_t plotsHeight = height - y;
    // Stacked plots too short for their rotated titles go side by side.
    const bool sideBySide = width >= 2 * plotsHeight || plotsHeight < 2 * kMinimumStackedPlotHeight;
    const std::int32_t plotWidth = sideBySide ? width / 2 : width;
    const std::int32_t plotHeight = sideBySide ? plotsHeight : plotsHeight / 2;
    page.DrawPlot(spectrum, 0, y, plotWidth, plotHeight, printing);
    page.DrawPlot(allan, sideBySide ? plotWidth : 0, sideBySide ? y : y + plotHeight, plotWidth, plotHeight,
                  printing);
}

}  // namespace tz4870
