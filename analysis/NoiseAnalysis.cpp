/*
 * Turns noise figures and curves into one result of named values and plots. The figures come first
 * and need no sample rate; with a rate, the noise density and the spectral and Allan curves
 * follow. The overload for a run in memory builds the curves itself and passes them to the
 * streaming one, so both give the same keys.
 */
#include "analysis/NoiseAnalysis.h"

#include <algorithm>
#include <cmath>

#include "analysis/AllanInterval.h"
#include "analysis/HeldCodeHistory.h"

namespace tz4870 {

namespace {

// The mean of the power density over the bins, as an amplitude: white
// noise reads σ·√(2/fs) without the few per cent the median of χ²
// distributed bins reads low.
std::optional<double> NoiseDensity(const std::vector<SpectrumPoint>& asd) {
    if (asd.empty()) return std::nullopt;
    double power = 0.0;
    // Squares are averaged, not amplitudes: bins of 3 and 4 give sqrt(25 / 2) = 3.54, where a
    // plain mean would give 3.5.
    for (const SpectrumPoint& point : asd) power += point.value * point.value;
    return std::sqrt(power / static_cast<double>(asd.size()));
}

// Every key is added whatever the count, and a figure that the run is too short for gets no value.
// One code thus has a mean, min and max but no std or peak-to-peak.
void AddFigures(AnalysisResult& result, const NoiseFigures& f, const NoiseScale& scale) {
    const bool spread = f.count >= 2;
    const auto ifSpread = [spread](double value) { return spread ? std::optional(value) : std::nullopt; };
    const bool any = f.count >= 1;
    const auto ifAny = [any](double value) { return any ? std::optional(value) : std::nullopt; };
    // The spread estimated from the standard deviation: a std of 2 codes gives 13.2 codes.
    const double sixSigma = kNoiseFreeSigmas * f.std;
    const double volts = scale.voltsPerCode;

    result.Add("count", static_cast<double>(f.count), "");
    result.Add("mean", ifAny(f.mean), "codes");
    result.Add("std", ifSpread(f.std), "codes");
    result.Add("min", ifAny(f.min), "codes");
    result.Add("max", ifAny(f.max), "codes");
    result.Add("peak_to_peak", ifSpread(f.peakToPeak), "codes");
    result.Add("peak_to_peak_6p6sigma", ifSpread(sixSigma), "codes");
    result.Add("effective_resolution_bits", ifSpread(f.effectiveResolutionBits), "bits");
    result.Add("noise_free_resolution_bits", ifSpread(f.noiseFreeResolutionBits), "bits");
    result.Add("noise_free_resolution_bits_6p6sigma",
               ifSpread(ResolutionBits(scale.resolutionBits, sixSigma)), "bits");
    result.Add("resolution_bits", scale.resolutionBits, "bits");
    result.Add("volts_per_code", volts, "V");
    result.Add("mean_volts", ifAny(f.mean * volts), "V");
    // Spreads use the size of the scale so that a negative volts-per-code cannot make them
    // negative; the mean above keeps its sign.
    result.Add("std_volts", ifSpread(f.std * std::abs(volts)), "V");
    result.Add("peak_to_peak_volts", ifSpread(f.peakToPeak * std::abs(volts)), "V");
    result.Add("peak_to_peak_6p6sigma_volts", ifSpread(sixSigma * std::abs(volts)), "V");
}

}  // namespace

AnalysisResult AnalyseNoise(const NoiseFigures& figures, std::span<const std::int32_t> run,
                            const NoiseScale& scale) {
    HeldCodeHistory history(run);
    // The rate of 0 is only a placeholder: without a rate the curves are never fed, and the call
    // below returns before reading them.
    NoiseCurves curves(scale.sampleRateHz.value_or(0.0), history);
    if (scale.sampleRateHz) curves.Add(run);
    return AnalyseNoise(figures, curves, scale);
}

AnalysisResult AnalyseNoise(const NoiseFigures& figures, const NoiseCurves& curves, const NoiseScale& scale) {
    AnalysisResult result;
    AddFigures(result, figures, scale);
    // Without a rate the density keys and curves are absent altogether, whereas a rate with an
    // empty spectrum still adds the density keys, without a value.
    if (!scale.sampleRateHz) return result;
    const double rate = *scale.sampleRateHz;
    result.Add("sample_rate_hz", rate, "Hz");

    const std::vector<SpectrumPoint> spectrum = curves.Asd();
    const std::optional<double> density = NoiseDensity(spectrum);
    result.Add("noise_density_codes_per_rthz", density, "codes/rtHz");
    // Codes to volts to nanovolts: 2 codes/rtHz at 1 µV per code is 2000 nV/rtHz.
    result.Add("noise_density_nv_per_rthz",
               density ? std::optional(*density * std::abs(scale.voltsPerCode) * 1e9) : std::nullopt,
               "nV/rtHz");

    AnalysisCurve asd{"asd", {"frequency_hz", "codes_per_rthz"}, {}, false};
    asd.values.reserve(2 * spectrum.size());
    for (const SpectrumPoint& point : spectrum)
        asd.values.insert(asd.values.end(), {point.frequencyHz, point.value});

    AnalysisCurve adev{"adev", {"tau_s", "codes"}, {}, true};
    AnalysisCurve bounds{"adev_bounds", {"tau_s", "low_codes", "high_codes"}, {}, false};
    const auto count = static_cast<std::size_t>(curves.Count());
    for (const AllanPoint& point : curves.Adev()) {
        adev.values.insert(adev.values.end(), {point.tauSeconds, point.deviation});
        // The interval depends on the length of the whole run as well as on the point. One row is
        // added per point, so the bounds line up with the adev rows.
        const AllanInterval interval = WhiteNoiseAllanInterval(point, count);
        bounds.values.insert(bounds.values.end(), {point.tauSeconds, interval.low, interval.high});
    }
    result.curves = {std::move(asd), std::move(adev), std::move(bounds)};
    return result;
}

}  // namespace tz4870
