#include "analysis/SineAnalysis.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>

#include "analysis/NumberFormat.h"
#include "analysis/SpectrumWindow.h"
#include "analysis/WindowedPowerSpectrum.h"

namespace tz4870 {

namespace {

constexpr std::size_t kFewestSamples = 256;
constexpr std::size_t kMostSpectrumPoints = 4096;
// The power that stands for nothing in a ratio, so that every figure stays
// finite: 300 dB below the fundamental.
constexpr double kNothing = 1e-30;
// A tone repeating over this many samples or fewer counts as a simple
// fraction of the rate.
constexpr int kSimpleDenominator = 256;

double Db(double ratio) {
    return 10.0 * std::log10(std::max(ratio, kNothing));
}

SpectrumWindow WindowFor(SineOptions::Window window) {
    switch (window) {
        case SineOptions::Window::Rectangular:
            return SpectrumWindow::Rectangular();
        case SineOptions::Window::Hann:
            return SpectrumWindow::Hann();
        default:
            return SpectrumWindow::BlackmanHarris7();
    }
}

// The bin of a frequency folded into the first Nyquist zone.
double FoldedBin(double cycles, std::size_t n) {
    const double total = static_cast<double>(n);
    const double wrapped = cycles - total * std::floor(cycles / total);
    return wrapped > total / 2 ? total - wrapped : wrapped;
}

// The tone's position between bins from the peak and its neighbours, by a
// parabola through their logarithms.
double InterpolatedPeak(const double* power, std::size_t peak, std::size_t bins) {
    if (peak == 0 || peak + 1 >= bins) return static_cast<double>(peak);
    const double left = std::log(std::max(power[peak - 1], kNothing));
    const double centre = std::log(std::max(power[peak], kNothing));
    const double right = std::log(std::max(power[peak + 1], kNothing));
    const double curvature = left - 2.0 * centre + right;
    const double shift = curvature < 0 ? 0.5 * (left - right) / curvature : 0.0;
    return static_cast<double>(peak) + std::clamp(shift, -0.5, 0.5);
}

std::optional<std::pair<long long, int>> SimpleFraction(double ratio, std::size_t n) {
    for (int q = 1; q <= kSimpleDenominator; ++q) {
        const double p = std::round(ratio * q);
        if (std::abs(ratio - p / q) * static_cast<double>(n) < 0.5 / q && p > 0) {
            return std::pair(static_cast<long long>(p), q);
        }
    }
    return std::nullopt;
}

}  // namespace

SineResult AnalyseSine(std::span<const std::int32_t> codes, const SampleTimes& times,
                       const SineOptions& options) {
    const std::size_t n = codes.size();
    if (n < kFewestSamples) {
        throw std::invalid_argument("the record holds " + std::to_string(n) +
                                    " samples; a sine needs at least " + std::to_string(kFewestSamples));
    }
    const auto [low, high] = std::minmax_element(codes.begin(), codes.end());
    if (*low == *high) {
        throw std::invalid_argument("the record is constant (every code " + std::to_string(*low) +
                                    "): no tone");
    }
    const double span = times.At(n - 1) - times.At(0);
    if (!(span > 0)) throw std::invalid_argument("the samples' times do not advance");
    SineResult result;
    result.samples = static_cast<std::int64_t>(n);
    result.sampleRateHz = static_cast<double>(n - 1) / span;
    const double binHz = result.sampleRateHz / static_cast<double>(n);

    double sum = 0.0;
    for (const std::int32_t code : codes) sum += code;
    const SpectrumWindow window = WindowFor(options.window);
    const std::vector<double> spectrum = WindowedPowerSpectrum(codes, sum / static_cast<double>(n), window);
    const double* power = spectrum.data();
    const std::size_t bins = n / 2 + 1;
    const auto lobe = static_cast<std::size_t>(window.LobeBins());
    if (bins <= 2 * lobe + 2)
        throw std::invalid_argument("the record is too short for the window's main lobe");

    // Bins already given to DC, the fundamental or a harmonic.
    std::vector<bool> taken(bins, false);
    const auto take = [&](std::size_t centre) {
        double total = 0.0;
        const std::size_t from = centre > lobe ? centre - lobe : 0;
        for (std::size_t k = from; k <= std::min(bins - 1, centre + lobe); ++k) {
            if (taken[k]) continue;
            taken[k] = true;
            total += power[k];
        }
        return total;
    };
    take(0);
    const std::size_t peak =
        static_cast<std::size_t>(std::max_element(power + lobe + 1, power + bins) - power);
    const double peakPower = power[peak];
    const double fundamental = take(peak);

    const SineFitResult fit = FitSine(codes, times, InterpolatedPeak(power, peak, bins) * binHz);
    result.frequencyHz = fit.frequencyHz;
    result.amplitudeCodes = fit.amplitude;
    result.offsetCodes = fit.offset;
    const double cycles = fit.frequencyHz / binHz;

    double harmonicsPower = 0.0;
    double largestHarmonic = 0.0;
    for (int order = 2; order <= options.highestHarmonic; ++order) {
        const double bin = FoldedBin(order * cycles, n);
        const auto centre = static_cast<std::size_t>(std::lround(bin));
        if (centre >= bins || taken[centre]) {
            result.warnings.push_back(
                "harmonic " + std::to_string(order) +
                " falls on DC, the fundamental or a lower harmonic and is not measured");
            continue;
        }
        const double harmonic = take(centre);
        harmonicsPower += harmonic;
        largestHarmonic = std::max(largestHarmonic, harmonic);
        result.harmonics.push_back({order, bin * binHz, Db(harmonic / fundamental)});
    }

    double noise = 0.0;
    double largestOther = 0.0;
    std::size_t noiseBins = 0;
    for (std::size_t k = lobe + 1; k < bins; ++k) {
        if (taken[k]) continue;
        noise += power[k];
        largestOther = std::max(largestOther, power[k]);
        ++noiseBins;
    }
    // The noise under the fundamental's and the harmonics' lobes counts too.
    const std::size_t outsideDc = bins - lobe - 1;
    const double noisePerBin = noiseBins > 0 ? noise / static_cast<double>(noiseBins) : 0.0;
    const double totalNoise = noisePerBin * static_cast<double>(outsideDc);
    if (fundamental < 10.0 * noisePerBin * static_cast<double>(2 * lobe + 1)) {
        throw std::invalid_argument("no tone found: the largest peak stands less than 10 dB above the noise");
    }

    result.snrDb = -Db(totalNoise / fundamental);
    result.thdDb = Db(harmonicsPower / fundamental);
    result.sinadDb = -Db((totalNoise + harmonicsPower) / fundamental);
    // A single bin stands for a tone whose peak it is: scaled by the
    // fundamental's ratio of lobe to peak.
    result.sfdrDb = -Db(std::max(largestHarmonic, largestOther * fundamental / peakPower) / fundamental);
    result.enobBits = (result.sinadDb - 1.76) / 6.02;
    const double fullScale = std::ldexp(1.0, options.bits - 1);
    result.enobFsBits = (result.sinadDb - 1.76 + 20.0 * std::log10(fullScale / fit.amplitude)) / 6.02;
    result.noiseFloorDb = Db(noisePerBin / fundamental);
    result.fitSinadDb =
        fit.residualRms > 0 ? 20.0 * std::log10(fit.amplitude / std::sqrt(2.0) / fit.residualRms) : 300.0;
    result.fitEnobBits = (result.fitSinadDb - 1.76) / 6.02;

    if (!times.seconds.empty()) {
        // Independent errors on each sample time make the intervals' spread
        // √2 times the times' own.
        double intervalSum = 0.0;
        double intervalSquares = 0.0;
        for (std::size_t i = 1; i < n; ++i) {
            const double interval = times.seconds[i] - times.seconds[i - 1];
            intervalSum += interval;
            intervalSquares += interval * interval;
        }
        const double count = static_cast<double>(n - 1);
        const double mean = intervalSum / count;
        const double sigma = std::sqrt(std::max(0.0, intervalSquares / count - mean * mean)) / std::sqrt(2.0);
        if (sigma > 0)
            result.jitterLimitDb = -20.0 * std::log10(2.0 * std::numbers::pi * fit.frequencyHz * sigma);
    }

    const double offBin = std::abs(cycles - std::round(cycles));
    if (offBin > 1e-3 && window.Leakage(offBin) > 0.1 * totalNoise / fundamental) {
        result.warnings.push_back(
            "the record is not coherent (" + FormatNumber(cycles, 8) +
            " cycles) and the window lets the tone leak above a tenth of the noise; use "
            "bh7 or a whole number of cycles");
    }
    if (const auto fraction = SimpleFraction(fit.frequencyHz / result.sampleRateHz, n)) {
        result.warnings.push_back(
            "the tone sits at " + std::to_string(fraction->first) + "/" + std::to_string(fraction->second) +
            " of the sample rate: only " + std::to_string(fraction->second) +
            " phases are sampled, so the quantisation error repeats and shows as harmonics");
    }

    const std::size_t stride = (bins + kMostSpectrumPoints - 1) / kMostSpectrumPoints;
    for (std::size_t from = 1; from < bins; from += stride) {
        const std::size_t to = std::min(bins, from + stride);
        const std::size_t top = static_cast<std::size_t>(std::max_element(power + from, power + to) - power);
        result.spectrum.emplace_back(static_cast<double>(top) * binHz, Db(power[top] / peakPower));
    }
    return result;
}

}  // namespace tz4870
