#include "analysis/SineAnalysis.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "analysis/BinLedger.h"
#include "analysis/HarmonicFit.h"
#include "analysis/HostTimeGaps.h"
#include "analysis/LinearityResult.h"
#include "analysis/NumberFormat.h"
#include "analysis/SineSpectrum.h"
#include "analysis/SpectrumWindow.h"
#include "analysis/WindowedPowerSpectrum.h"

namespace tz4870 {

namespace {

constexpr std::size_t kFewestSamples = 256;
// Below this many cycles no window keeps the tone's lobe off its image's
// across DC, and the fit's frequency is poorly determined.
constexpr double kFewestCycles = 3.0;
// Within a bin of Nyquist the tone and its alias are one bin apart or less.
constexpr double kNyquistMarginBins = 1.0;
constexpr double kFewCycles = 10.0;
// A power this far below another (200 dB) is the transform's rounding, not
// something the record holds.
constexpr double kUnresolved = 1e-20;
// A bin outside the tone and its harmonics this close to the fundamental
// (40 dB), above every harmonic, is a second tone.
constexpr double kSecondTone = 1e-4;
// A tone repeating over this many samples or fewer counts as a simple
// fraction of the rate.
constexpr int kSimpleDenominator = 256;
// The grid the start of the fit is searched on beside DC or Nyquist: ±1.5
// bins around the peak in steps of 0.05 bin, close enough for the fit.
constexpr double kGridHalfWidthBins = 1.5;
constexpr int kGridSteps = 60;
// The doubt in the tone's bin before the fit (the grid's step, or the
// interpolation's) and after it.
constexpr double kStartSlackBins = 0.1;
constexpr double kFitSlackBins = 1e-3;
// A harmonic this close to Nyquist is cos(πn) alone, whose phase and
// amplitude cannot be told apart; beyond it the fit separates it from its
// alias.
constexpr double kNyquistHarmonicBins = 0.25;

// The drawn spectrum's points at most: the largest bin of each run of bins.
constexpr std::size_t kMostSpectrumPoints = 4096;
// The fitted tone lies less than this many bins from the spectrum's peak:
// the fit starts within 1.5 bins of it and settles within 1.5 of its start.
constexpr double kPeakToToneBins = 3.0;
// A record up to this long holds every bin (8 MB at most, a size that does
// not count); a longer one first guesses where its tone lies from the
// spectrum of its first part, a sixteenth of it up to kMostGuessCodes,
// which costs little.
constexpr std::size_t kMostHeldWhole = std::size_t{1} << 20;
constexpr std::size_t kMostGuessCodes = std::size_t{1} << 18;
// Guessed bins held beyond this share of the spectrum cost more than a
// second pass: the first pass then finds the peak only.
constexpr std::size_t kMostGuessedShare = 8;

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

// 10·log10(part / whole), none when the part is below what the record
// resolves.
std::optional<double> DbOf(double part, double whole) {
    if (!(part >= kUnresolved * whole) || !(whole > 0)) return std::nullopt;
    return 10.0 * std::log10(part / whole);
}

std::optional<double> Plus(std::optional<double> value, double shift) {
    return value ? std::optional(*value + shift) : std::nullopt;
}

std::optional<double> Enob(std::optional<double> sinadDb) {
    return sinadDb ? std::optional((*sinadDb - 1.76) / 6.02) : std::nullopt;
}

// The bin of a frequency folded into the first Nyquist zone.
double FoldedBin(double cycles, std::size_t n) {
    const double total = static_cast<double>(n);
    // With n = 1000, 1300 cycles wrap to 300, and 700 cycles mirror to 300 as well.
    const double wrapped = cycles - total * std::floor(cycles / total);
    return wrapped > total / 2 ? total - wrapped : wrapped;
}

// The bins the analysis takes one by one when the tone lies from `lowest` to
// `highest` bins: DC's lobe, and the lobes of the tone and of each harmonic
// (folded into the first Nyquist zone) wherever in that span it lies, a bin
// more each side for where a lobe's middle rounds to.
std::vector<SineSpectrum::Range> BinsAround(std::size_t n, double lowest, double highest, int highestHarmonic,
                                            std::size_t lobe) {
    const double half = static_cast<double>(n) / 2.0;
    std::vector<SineSpectrum::Range> ranges{{0, lobe}};
    for (int order = 1; order <= highestHarmonic; ++order) {
        const double from = order * lowest;
        const double to = order * highest;
        if (to - from >= half) return {{0, n / 2}};
        // Folding is monotonic between the multiples of N/2, and the span
        // holds one of them at most, which folds to DC or Nyquist.
        double low = std::min(FoldedBin(from, n), FoldedBin(to, n));
        double high = std::max(FoldedBin(from, n), FoldedBin(to, n));
        const double fold = std::ceil(from / half) * half;
        if (fold < to) {
            low = std::min(low, FoldedBin(fold, n));
            high = std::max(high, FoldedBin(fold, n));
        }
        const double reach = static_cast<double>(lobe + 1);
        ranges.push_back({static_cast<std::size_t>(std::max(0.0, std::floor(low) - reach)),
                          static_cast<std::size_t>(std::min(half, std::ceil(high) + reach))});
    }
    return ranges;
}

// The bins to hold on a first pass over the spectrum: all of a short
// record's; for a longer one those around the tone of its first part (a
// power of two long), each of whose bins is as wide as n / part of the
// whole record's.
std::vector<SineSpectrum::Range> GuessedBins(std::span<const std::int32_t> codes,
                                             const SpectrumWindow& window, int highestHarmonic) {
    const std::size_t n = codes.size();
    if (n <= kMostHeldWhole) return {{0, n / 2}};
    const std::size_t guessCodes = std::min(kMostGuessCodes, std::bit_floor(n / 16));
    const std::span<const std::int32_t> part = codes.first(guessCodes);
    double sum = 0.0;
    for (const std::int32_t code : part) sum += code;
    const std::vector<double> power =
        WindowedPowerSpectrum(part, sum / static_cast<double>(part.size()), window);
    const auto peak = static_cast<double>(std::max_element(power.begin() + 1, power.end()) - power.begin());
    const double scale = static_cast<double>(n) / static_cast<double>(guessCodes);
    const double doubt = scale + kPeakToToneBins;
    const auto lobe = static_cast<std::size_t>(window.LobeBins());
    std::vector<SineSpectrum::Range> ranges =
        BinsAround(n, peak * scale - doubt, peak * scale + doubt, highestHarmonic, lobe);
    std::size_t held = 0;
    for (const SineSpectrum::Range& range : ranges) held += range.to - range.from + 1;
    if (held > (n / 2) / kMostGuessedShare) return {{0, lobe}};
    return ranges;
}

// The tone's position between bins from the peak and its neighbours, by a
// parabola through their logarithms.
double InterpolatedPeak(const SineSpectrum& spectrum) {
    const std::size_t peak = spectrum.Peak();
    if (peak == 0 || peak + 1 >= spectrum.Bins()) return static_cast<double>(peak);
    const auto log = [](double p) { return std::log(std::max(p, 1e-300)); };
    const double left = log(spectrum.At(peak - 1));
    const double centre = log(spectrum.At(peak));
    const double right = log(spectrum.At(peak + 1));
    const double curvature = left - 2.0 * centre + right;
    const double shift = curvature < 0 ? 0.5 * (left - right) / curvature : 0.0;
    return static_cast<double>(peak) + std::clamp(shift, -0.5, 0.5);
}

std::optional<std::pair<long long, int>> SimpleFraction(double ratio, std::size_t n) {
    // Denominators rise from 1, so the first match is in lowest terms: 0.25 gives 1/4, not 2/8.
    for (int q = 1; q <= kSimpleDenominator; ++q) {
        const double p = std::round(ratio * q);
        // The tone may drift from p/q by less than 0.5/q of a cycle over the whole record.
        if (std::abs(ratio - p / q) * static_cast<double>(n) < 0.5 / q && p > 0) {
            return std::pair(static_cast<long long>(p), q);
        }
    }
    return std::nullopt;
}

std::string Bins(double bins) {
    const std::string number = FormatNumber(bins, 3);
    return number + (number == "1" ? " bin" : " bins");
}

// `slack` bins of doubt in where the tone lies.
void RefuseAtTheEdges(double cycles, std::size_t n, double slack) {
    if (cycles < kFewestCycles - slack) {
        const std::string count = FormatNumber(cycles, 3);
        throw std::invalid_argument(
            "the tone lies " + Bins(cycles) + " from DC (" + count + (count == "1" ? " cycle" : " cycles") +
            " in the record): no window or fit tells it from DC; record at least " +
            FormatNumber(kFewestCycles, 1) + " cycles (a longer record or a higher frequency)");
    }
    const double belowNyquist = static_cast<double>(n) / 2.0 - cycles;
    if (belowNyquist < kNyquistMarginBins - slack) {
        throw std::invalid_argument("the tone lies " + Bins(belowNyquist) +
                                    " below Nyquist, within a bin of it, where it cannot be told from its "
                                    "alias: move it at least a bin below half the sample rate, or take a "
                                    "longer record");
    }
}

// The tone and the harmonics measured, each at its bin in the first
// Nyquist zone.
struct Component {
    int order = 1;
    double bin = 0.0;
};

// The powers, in codes² (a sine of amplitude A is A²/2), of what the record
// is made of.
struct Powers {
    double fundamental = 0.0;
    std::vector<double> harmonics;  // one per component after the first
    std::optional<double> noise;    // the whole band's
    std::optional<double> noiseAndDistortion;
    double largestOther = 0.0;  // the largest other bin, as the tone it would be
    std::size_t largestOtherBin = 0;
};

// IEEE 1241's DFT method: every bin counted once, as the fundamental's, a
// harmonic's or the noise's; the noise's mean per bin stands for the bins
// under the DC and fundamental lobes, where it cannot be measured.
Powers FromBins(const SineSpectrum& spectrum, const SpectrumWindow& window,
                const std::vector<Component>& components) {
    const std::size_t n = spectrum.Records();
    BinLedger ledger(spectrum, window);
    ledger.Take(0.0);
    Powers result;
    result.fundamental = ledger.Take(components.front().bin).power;
    double harmonicsPower = 0.0;
    double harmonicsWeight = 0.0;
    for (std::size_t i = 1; i < components.size(); ++i) {
        const BinLedger::Share harmonic = ledger.Take(components[i].bin);
        result.harmonics.push_back(harmonic.power);
        harmonicsPower += harmonic.power;
        harmonicsWeight += harmonic.weight;
    }
    std::size_t largest = 0;
    const BinLedger::Share noise = ledger.Rest(largest);
    if (noise.weight > 0) {
        const double perWeight = noise.power / noise.weight;
        const double total = static_cast<double>(n);
        result.noise = perWeight * total;
        result.noiseAndDistortion = harmonicsPower + perWeight * (total - harmonicsWeight);
        // A single bin stands for a tone whose peak it is: scaled by the
        // fundamental's ratio of lobe to peak.
        result.largestOther = spectrum.At(largest) * result.fundamental / spectrum.At(spectrum.Peak());
        result.largestOtherBin = largest;
    }
    return result;
}

// Where the window's lobes overlap, from a least-squares fit of the tone,
// its harmonics and an offset; the noise is what the fit leaves, over the
// degrees of freedom it leaves. The spectrum outside the lobes still gives
// the largest other tone.
Powers FromFit(std::span<const std::int32_t> codes, const SineSpectrum& spectrum,
               const SpectrumWindow& window, const std::vector<Component>& components) {
    const std::size_t n = codes.size();
    std::vector<int> orders;
    for (const Component& component : components) orders.push_back(component.order);
    const double cycles = components.front().bin;
    const HarmonicFitResult fit =
        FitHarmonics(codes, 2.0 * std::numbers::pi * cycles / static_cast<double>(n), orders);
    Powers result;
    result.fundamental = fit.amplitudes.front() * fit.amplitudes.front() / 2.0;
    double harmonicsPower = 0.0;
    for (std::size_t i = 1; i < fit.amplitudes.size(); ++i) {
        result.harmonics.push_back(fit.amplitudes[i] * fit.amplitudes[i] / 2.0);
        harmonicsPower += result.harmonics.back();
    }
    // Each fitted harmonic holds the noise along its two columns too: the
    // noise and distortion are what a fit of the tone alone would leave, over
    // its degrees of freedom, the noise what the whole fit leaves, over its.
    const auto count = static_cast<double>(n);
    result.noise = fit.residualSquares / (count - static_cast<double>(2 * orders.size() + 2));
    result.noiseAndDistortion = (fit.residualSquares + count * harmonicsPower) / (count - 4.0);
    BinLedger ledger(spectrum, window);
    ledger.Take(0.0);
    for (const Component& component : components) ledger.Take(component.bin);
    std::size_t largest = 0;
    if (ledger.Rest(largest).weight > 0) {
        result.largestOther = ledger.Power(largest) * window.NoiseBandwidthBins();
        result.largestOtherBin = largest;
    }
    return result;
}

// Whether every lobe stands clear of DC's, of its own alias across
// Nyquist and of every other.
bool LobesApart(const std::vector<Component>& components, std::size_t n, int lobeBins) {
    const double lobe = static_cast<double>(lobeBins);
    const double nyquist = static_cast<double>(n) / 2.0;
    for (std::size_t i = 0; i < components.size(); ++i) {
        const double bin = components[i].bin;
        if (bin <= 2.0 * lobe + 1.0 || nyquist - bin <= lobe + 0.5) return false;
        for (std::size_t j = 0; j < i; ++j) {
            if (std::abs(bin - components[j].bin) <= 2.0 * lobe + 1.0) return false;
        }
    }
    return true;
}

std::size_t CodesAt(std::span<const std::int32_t> codes, std::int32_t code) {
    return static_cast<std::size_t>(std::count(codes.begin(), codes.end(), code));
}

}  // namespace

const char* WindowName(SineOptions::Window window) {
    switch (window) {
        case SineOptions::Window::Rectangular:
            return "rect";
        case SineOptions::Window::Hann:
            return "hann";
        default:
            return "bh7";
    }
}

std::string TooLongForSine(std::optional<std::size_t> codes) {
    const std::string most = std::to_string(kMostSineCodes);
    const std::string held =
        codes ? "the record holds " + std::to_string(*codes) + " codes, more than the " + most +
                    " a sine analysis takes"
              : "the record holds more than " + most + " codes, the most a sine analysis takes";
    return held +
           ": analyse a part of it (one file of a rotated set, or in Python a slice of the codes) or a "
           "shorter record";
}

SineResult AnalyseSine(std::span<const std::int32_t> codes, const SampleTimes& times,
                       const SineOptions& options) {
    const std::size_t n = codes.size();
    if (n > kMostSineCodes) throw std::invalid_argument(TooLongForSine(n));
    if (n < kFewestSamples) {
        throw std::invalid_argument("the record holds " + std::to_string(n) +
                                    " samples; a sine needs at least " + std::to_string(kFewestSamples));
    }
    const auto [low, high] = std::minmax_element(codes.begin(), codes.end());
    if (*low == *high) {
        throw std::invalid_argument("the record is constant (every code " + std::to_string(*low) +
                                    "): no tone");
    }
    HostTimeGaps gaps;
    if (!times.Uniform()) {
        gaps = FindHostTimeGaps(times);
        if (gaps.gaps > 0) {
            throw std::invalid_argument(
                "the host times break the record's even spacing: " + std::to_string(gaps.gaps) +
                (gaps.gaps == 1 ? " interval" : " intervals") + " longer than 1.5 times the usual " +
                FormatNumber(gaps.medianSeconds * 1e3, 4) + " ms, the first " +
                FormatNumber(gaps.firstGapSeconds * 1e3, 4) + " ms before sample " +
                std::to_string(gaps.firstGapAt) +
                " (a missed sample or a gap): the spectrum would smear; analyse a record without gaps");
        }
    }
    const double span = times.At(n - 1) - times.At(0);
    if (!(span > 0)) throw std::invalid_argument("the samples' times do not advance");
    SineResult result;
    result.samples = static_cast<std::int64_t>(n);
    result.sampleRateHz = static_cast<double>(n - 1) / span;
    result.window = options.window;
    result.highestHarmonic = options.highestHarmonic;
    const double binHz = result.sampleRateHz / static_cast<double>(n);

    double sum = 0.0;
    for (const std::int32_t code : codes) sum += code;
    const SpectrumWindow window = WindowFor(options.window);
    const std::size_t bins = n / 2 + 1;
    const auto lobe = static_cast<std::size_t>(window.LobeBins());
    if (bins <= 2 * lobe + 2)
        throw std::invalid_argument("the record is too short for the window's main lobe");
    const double mean = sum / static_cast<double>(n);
    const std::size_t runLength = (bins + kMostSpectrumPoints - 1) / kMostSpectrumPoints;
    // The bins to hold are those around where the tone and its harmonics
    // may lie: as a short first part of the record puts them, or, where it
    // misleads, as a first pass over the whole record's bins finds the tone.
    const auto spectrumHolding = [&](std::vector<SineSpectrum::Range> held) {
        SineSpectrum spectrum(n, std::move(held), runLength);
        WindowedPowerSpectrum(
            codes, mean, window,
            [&](std::span<const std::size_t> k, std::span<const double> p) { spectrum.Add(k, p); });
        return spectrum;
    };
    SineSpectrum spectrum = spectrumHolding(GuessedBins(codes, window, options.highestHarmonic));
    const std::size_t peak = spectrum.Peak();
    std::vector<SineSpectrum::Range> needed =
        BinsAround(n, static_cast<double>(peak) - kPeakToToneBins,
                   static_cast<double>(peak) + kPeakToToneBins, options.highestHarmonic, lobe);
    if (!spectrum.HoldsAll(needed)) spectrum = spectrumHolding(std::move(needed));

    // The tone is the largest bin but DC; beside DC its lobe reaches into
    // DC's, which then counts as the tone's.
    {
        BinLedger ledger(spectrum, window);
        double tone = ledger.Take(static_cast<double>(peak)).power;
        if (peak <= 2 * lobe + 1) tone += ledger.Take(0.0).power;
        std::size_t largest = 0;
        const BinLedger::Share rest = ledger.Rest(largest);
        const double perBin = rest.weight > 0 ? 2.0 * rest.power / rest.weight : 0.0;
        if (tone < 10.0 * perBin * static_cast<double>(2 * lobe + 1)) {
            throw std::invalid_argument(
                "no tone found: the largest peak stands less than 10 dB above the noise");
        }
    }
    double startBin = InterpolatedPeak(spectrum);
    const bool besideAnEdge = peak < 2 * lobe + 3 || bins - 1 - peak < 2 * lobe + 3;
    if (besideAnEdge) {
        // Own times without gaps are nearly even: the grid takes their mean
        // interval, the fit then the times themselves.
        const double from = std::max(0.25, static_cast<double>(peak) - kGridHalfWidthBins);
        const double to =
            std::min(static_cast<double>(n) / 2.0 - 0.25, static_cast<double>(peak) + kGridHalfWidthBins);
        startBin =
            BestThreeParameterHz(codes, 1.0 / result.sampleRateHz, from * binHz, to * binHz, kGridSteps) /
            binHz;
    }
    RefuseAtTheEdges(startBin, n, kStartSlackBins);
    const SineFitResult fit = FitSine(codes, times, startBin * binHz);
    const double cycles = fit.frequencyHz / binHz;
    if (!fit.converged || !(std::abs(cycles - startBin) < kGridHalfWidthBins)) {
        throw std::invalid_argument("the sine fit did not settle on the tone near " +
                                    FormatNumber(startBin * binHz, 6) +
                                    " Hz: the record holds no single clean sine there");
    }
    RefuseAtTheEdges(cycles, n, kFitSlackBins);
    result.frequencyHz = fit.frequencyHz;
    result.amplitudeCodes = fit.amplitude;
    result.offsetCodes = fit.offset;
    const double fullScale = std::ldexp(1.0, options.bits - 1);
    const double toFullScale = 20.0 * std::log10(fullScale / fit.amplitude);
    const double tonePower = fit.amplitude * fit.amplitude / 2.0;
    result.fitSinadDb = DbOf(fit.residualRms * fit.residualRms, tonePower);
    if (result.fitSinadDb) {
        result.fitSinadDb = -*result.fitSinadDb;
        result.fitEnobBits = Enob(result.fitSinadDb);
        result.fitEnobFsBits =
            static_cast<double>(options.bits) - std::log2(std::sqrt(12.0) * fit.residualRms);
    } else {
        result.warnings.push_back(
            "the fit's residual lies below what the record resolves: fit_sinad_db and the fit's ENOB are not "
            "given");
    }

    std::vector<Component> components{{1, cycles}};
    for (int order = 2; order <= options.highestHarmonic; ++order) {
        const double bin = FoldedBin(order * cycles, n);
        const bool apart = bin >= 1.0 && static_cast<double>(n) / 2.0 - bin >= kNyquistHarmonicBins &&
                           std::none_of(components.begin(), components.end(),
                                        [bin](const Component& c) { return std::abs(c.bin - bin) < 1.0; });
        if (!apart) {
            result.warnings.push_back("harmonic " + std::to_string(order) +
                                      " falls within a bin of DC, Nyquist, the fundamental or a lower "
                                      "harmonic and is not measured");
            continue;
        }
        components.push_back({order, bin});
    }
    const bool fromBins = LobesApart(components, n, window.LobeBins());
    const Powers powers =
        fromBins ? FromBins(spectrum, window, components) : FromFit(codes, spectrum, window, components);
    if (!fromBins) {
        result.warnings.push_back("the tone (bin " + FormatNumber(cycles, 5) +
                                  ") or a harmonic lies within " + WindowName(options.window) + "'s lobe (±" +
                                  std::to_string(window.LobeBins()) +
                                  " bins) of DC, Nyquist or another: figures from a fit of the tone and its "
                                  "harmonics (IEEE 1057)");
    }

    double harmonicsPower = 0.0;
    double largestHarmonic = 0.0;
    for (std::size_t i = 1; i < components.size(); ++i) {
        const double p = powers.harmonics[i - 1];
        harmonicsPower += p;
        largestHarmonic = std::max(largestHarmonic, p);
        result.harmonics.push_back({components[i].order, components[i].bin * binHz,
                                    10.0 * std::log10(std::max(p / powers.fundamental, kUnresolved))});
    }
    const double fundamental = powers.fundamental;
    if (powers.noise) {
        result.snrDb = DbOf(*powers.noise, fundamental);
        if (result.snrDb) result.snrDb = -*result.snrDb;
        result.sinadDb = DbOf(*powers.noiseAndDistortion, fundamental);
        if (result.sinadDb) result.sinadDb = -*result.sinadDb;
        result.noiseFloorDb = DbOf(*powers.noise / (static_cast<double>(n) / 2.0), fundamental);
        if (!result.snrDb) {
            result.warnings.push_back(
                "the noise lies below what the record resolves (more than 200 dB below the tone): snr_db and "
                "the noise floor are not given");
        }
        if (!result.sinadDb) {
            result.warnings.push_back(
                "noise and distortion lie below what the record resolves: sinad_db and ENOB are not given");
        }
    } else {
        result.warnings.push_back(
            "no bins are left for the noise (the lobes of DC, the tone and its harmonics cover the "
            "spectrum): snr_db, sinad_db and ENOB are not given; take a longer record or fewer harmonics");
    }
    result.thdDb = components.size() > 1 ? DbOf(harmonicsPower, fundamental) : std::nullopt;
    const std::optional<double> spur = DbOf(std::max(largestHarmonic, powers.largestOther), fundamental);
    if (spur) result.sfdrDb = -*spur;
    result.enobBits = Enob(result.sinadDb);
    result.enobFsBits = Plus(result.enobBits, toFullScale / 6.02);
    result.snrDbfs = Plus(result.snrDb, toFullScale);
    result.sfdrDbfs = Plus(result.sfdrDb, toFullScale);

    if (gaps.gapFreeSpreadSeconds > 0) {
        // Independent errors on each sample time make the intervals' spread
        // √2 times the times' own.
        const double sigma = gaps.gapFreeSpreadSeconds / std::sqrt(2.0);
        result.jitterLimitDb = -20.0 * std::log10(2.0 * std::numbers::pi * fit.frequencyHz * sigma);
    }

    const double offBin = std::abs(cycles - std::round(cycles));
    const bool leaking = fromBins && powers.noise && offBin > 1e-3 &&
                         window.Leakage(offBin) > 0.1 * *powers.noise / fundamental;
    if (leaking) {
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
    if (cycles < kFewCycles) {
        result.warnings.push_back("only " + FormatNumber(cycles, 3) +
                                  " cycles in the record: record at least " + FormatNumber(kFewCycles, 2) +
                                  " for steady figures");
    }
    const auto [lowest, highest] = ConverterCodeRange(options.bits);
    std::vector<std::string> rails;
    if (*low == lowest)
        rails.push_back("the lowest code, " + std::to_string(lowest) + ", " +
                        std::to_string(CodesAt(codes, lowest)) + " times");
    if (*high == highest)
        rails.push_back("the highest, " + std::to_string(highest) + ", " +
                        std::to_string(CodesAt(codes, highest)) + " times");
    if (!rails.empty()) {
        result.warnings.push_back("the sine is clipped: it reaches " + rails.front() +
                                  (rails.size() > 1 ? " and " + rails.back() : std::string()) +
                                  "; lower the amplitude");
    }
    // A leaking tone's own skirt is no second tone.
    if (!leaking && powers.largestOther > kSecondTone * fundamental &&
        powers.largestOther > largestHarmonic) {
        result.warnings.push_back(
            "a second tone near " + FormatNumber(static_cast<double>(powers.largestOtherBin) * binHz, 6) +
            " Hz stands " + FormatNumber(-10.0 * std::log10(powers.largestOther / fundamental), 3) +
            " dB below the fundamental, above every harmonic: it sets the SFDR and counts as noise");
    }

    const double peakPower = spectrum.At(peak);
    for (const auto& [top, topPower] : spectrum.RunPeaks()) {
        result.spectrum.emplace_back(static_cast<double>(top) * binHz,
                                     10.0 * std::log10(std::max(topPower / peakPower, kUnresolved)));
    }
    return result;
}

}  // namespace tz4870
