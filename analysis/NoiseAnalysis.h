#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "analysis/AnalysisResult.h"
#include "analysis/NoiseCurves.h"
#include "analysis/NoiseFigures.h"

namespace tz4870 {

// How to read a run of codes: the converter's resolution, what one code is
// worth in volts, and the sample rate when the samples' times are known.
struct NoiseScale {
    std::int32_t resolutionBits = 12;
    double voltsPerCode = 0.0;
    std::optional<double> sampleRateHz;
};

// The noise analysis as one result, shared by `tz4870-cli analyze` and the
// noise analysis panel, of a run in memory: `figures` and the curves cover
// every code of `run`. Figures of the spread need two codes, the density a
// segment of the spectrum: a shorter run leaves them without a value.
//
// Figures: count, mean, std, min, max, peak_to_peak, peak_to_peak_6p6sigma
// (codes); effective_resolution_bits, noise_free_resolution_bits,
// noise_free_resolution_bits_6p6sigma, resolution_bits; volts_per_code,
// mean_volts, std_volts, peak_to_peak_volts, peak_to_peak_6p6sigma_volts;
// with a rate also sample_rate_hz, noise_density_codes_per_rthz and
// noise_density_nv_per_rthz. Curves (with a rate): `asd` (frequency_hz,
// codes_per_rthz), `adev` (tau_s, codes) and `adev_bounds` (tau_s,
// low_codes, high_codes).
AnalysisResult AnalyseNoise(const NoiseFigures& figures, std::span<const std::int32_t> run,
                            const NoiseScale& scale);
// The same of a run streamed through `curves` (made with the scale's rate;
// unused without one), so that a record need not be held.
AnalysisResult AnalyseNoise(const NoiseFigures& figures, const NoiseCurves& curves, const NoiseScale& scale);

// The spread that holds 99.9 % of normally distributed noise: 6.6 standard
// deviations, the convention noise-free resolution is quoted by.
constexpr double kNoiseFreeSigmas = 6.6;

}  // namespace tz4870
