#include "analysis/SineDescriptor.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "analysis/SineAnalysisResult.h"
#include "analysis/WindowedPowerSpectrum.h"
#include "rules/RequestRules.h"

namespace tz4870 {

namespace {

// The longest record of any length analysed whole, as one transform when
// it does not split (up to some 500 MB): every record a log could take
// before logs grew past 5,000,000 points keeps its figures to the last
// digit.
constexpr std::size_t kLongestUnsplitSineCodes = std::size_t{1} << 23;

// Whether every code has its own time and they move forward: then the
// analysis takes them (as they are, without a copy).
bool OwnTimes(std::span<const std::int64_t> stamps, std::size_t codes) {
    return codes > 0 && stamps.size() == codes && stamps.back() > stamps.front() &&
           std::all_of(stamps.begin(), stamps.end(), [](std::int64_t stamp) { return stamp >= 0; });
}

// The codes of the whole record, held as they are when in memory; a record
// longer than a sine takes is refused as soon as reading it passes the most.
struct SineCodes {
    std::vector<std::int32_t> storage;
    std::span<const std::int32_t> codes;
};

SineCodes HoldSineCodes(const AnalysisRecord& record) {
    SineCodes held;
    if (!record.read) {
        if (record.codes.size() > kMostSineCodes)
            throw std::invalid_argument(TooLongForSine(record.codes.size()));
        held.codes = record.codes;
        return held;
    }
    // Room made once: grown block by block, the codes would take up to twice
    // their size while the vector moves. A count announced is at most what
    // the record holds (a text log cut short announces more): it refuses
    // nothing by itself, only names the length of a record that is too long.
    std::size_t announced = 0;
    const auto makeRoom = [&](std::int64_t count) {
        if (count <= 0) return;
        announced = static_cast<std::size_t>(count);
        held.storage.reserve(std::min(kMostSineCodes, announced));
    };
    const auto keep = [&](std::span<const std::int32_t> block) {
        if (block.size() > kMostSineCodes - held.storage.size()) {
            throw std::invalid_argument(
                TooLongForSine(announced > kMostSineCodes ? std::optional(announced) : std::nullopt));
        }
        held.storage.insert(held.storage.end(), block.begin(), block.end());
    };
    record.read(makeRoom, keep);
    held.codes = held.storage;
    return held;
}

AnalysisResult Run(const AnalysisRecord& record, const AnalysisArguments& arguments) {
    SineOptions options = SineOptionsOf(arguments);
    options.bits = static_cast<int>(arguments.Number("bits").value_or(record.bits));
    const SineCodes held = HoldSineCodes(record);
    const std::optional<double> periodMs = arguments.Number("period");
    const bool ownTimes = !periodMs && OwnTimes(record.timesNs, held.codes.size());
    // A long record of a length whose transform does not split (a prime, one
    // with a large prime factor: about half of all lengths) would take many
    // times its size and time in one transform: it is analysed without its
    // last few codes instead, and says so.
    std::size_t analysed = held.codes.size();
    if (analysed > kLongestUnsplitSineCodes) analysed = QuickSpectrumLength(analysed);
    SampleTimes times{{}, periodMs.value_or(1000.0) / 1000.0, {}};
    if (ownTimes) times.stampsNs = record.timesNs.first(analysed);
    SineResult sine = AnalyseSine(held.codes.first(analysed), times, options);
    if (analysed < held.codes.size()) {
        sine.warnings.push_back("the last " + std::to_string(held.codes.size() - analysed) + " of the " +
                                std::to_string(held.codes.size()) +
                                " codes are left out: a transform of that length does not split into short "
                                "ones, and would take many times the record's size and time");
    }
    AnalysisResult result = SineAnalysisResult(sine, periodMs.has_value() || ownTimes);
    AnalysisCurve spectrum{"spectrum", {"frequency_hz", "dbc"}, {}, false};
    spectrum.inJson = false;
    for (const auto& [hz, db] : sine.spectrum) spectrum.values.insert(spectrum.values.end(), {hz, db});
    result.AddCurve(std::move(spectrum));
    return result;
}

AnalysisDescriptor Describe() {
    AnalysisDescriptor analysis;
    analysis.name = "sine";
    analysis.title = "Sine Analysis";
    analysis.menuText = "&Sine Analysis";
    analysis.objectName = "sine";
    analysis.placementKey = "window/sinePanelOpen";
    analysis.summary = "SNR, THD, SINAD, SFDR and ENOB of a data file recorded with a sine at the input";
    analysis.description =
        "Reads every code of the record (at most 134217728, held as 32-bit integers,\n"
        "with at most 1.7 bytes a code more while it works; past 8388608 codes, a\n"
        "length whose transform does not split into short ones, such as a prime, is\n"
        "analysed without its last few codes, with a warning), fits a sine to them\n"
        "(IEEE 1057: frequency, amplitude, offset, phase) and takes the spectrum of\n"
        "the whole record through a window (IEEE 1241's DFT method, each bin counted\n"
        "once). dB are against the fundamental (dBc) unless the key says\n"
        "dBFS: against a full-scale sine of 2^(B-1) codes amplitude, B bits. Gives,\n"
        "key by key:\n\n"
        "  frequency_hz, amplitude_codes, offset_codes   of the fitted sine\n"
        "  snr_db, snr_dbfs  fundamental over the noise (all but DC, the fundamental\n"
        "                 and the harmonics); a data sheet's \"SNR\" is mostly dBFS\n"
        "  thd_db         harmonics 2 to harmonics_max_order, folded into the first\n"
        "                 Nyquist zone, over the fundamental (negative)\n"
        "  sinad_db       fundamental over noise and harmonics (\"SINAD\", \"SNDR\")\n"
        "  sfdr_db, sfdr_dbfs  the fundamental, or full scale, over the largest\n"
        "                 harmonic or other bin (\"SFDR (dBc)\", \"SFDR (dBFS)\")\n"
        "  enob_bits      (SINAD - 1.76) / 6.02 against the test amplitude: a data\n"
        "                 sheet's \"ENOB\" at its stated input level\n"
        "  enob_fs_bits   the same had the sine filled the converter's range\n"
        "  fit_sinad_db, fit_enob_bits   from the fit's rms residual r instead\n"
        "  fit_enob_fs_bits  log2(2^B / (sqrt(12) r)): IEEE 1241's ENOB\n"
        "  noise_floor_db the mean noise of one spectrum bin, dB below the fundamental\n"
        "  jitter_limit_db  the SNR that sample-time jitter allows (only with the\n"
        "                 samples' own times, from intervals without gaps)\n"
        "  window, harmonics_max_order   the window used and the highest order counted\n"
        "  harmonic: ORDER FREQUENCY_HZ DBC   one line each in text\n"
        "  warning: TEXT  when the figures may mislead: the window lets a tone that\n"
        "                 is not coherent leak, the tone sits on a simple fraction of\n"
        "                 the rate, a harmonic is not measured, the lobes overlap and\n"
        "                 the figures come from a fit of the tone and its harmonics,\n"
        "                 fewer than 10 cycles, the sine clipped at a rail, a second\n"
        "                 tone, a figure not given (null: no noise bins left, or below\n"
        "                 what the record resolves)\n\n"
        "The lobes taken each side of a tone's bin: bh7 +/-8 bins, hann +/-3, rect +/-1.\n";
    analysis.refusals =
        "fewer than 256 samples, more than 134217728, constant, no tone above the noise, a tone fewer than 3 "
        "cycles from DC or "
        "within a bin of Nyquist, a fit that does not settle, the samples' own times with a gap";
    analysis.jsonNote =
        " (jitter_limit_db null without times; harmonics as [order, frequency_hz, dbc]; warnings)";
    analysis.input = AnalysisDescriptor::Input::CodesWithTimes;
    analysis.parameters = {
        {"period", "period_ms", AnalysisParameter::Type::Number, &rules::kAnalysisPeriodMs, nullptr, "MS",
         "sample period in milliseconds, 0.001 to 3600000; without it (and without the samples' own times) "
         "the frequencies are in cycles per sample",
         std::nullopt, "", ""},
        {"window", "window", AnalysisParameter::Type::Choice, nullptr, &rules::kWindow, "",
         "bh7 (7-term Blackman-Harris, default; lobe +/-8 bins), rect (for a record with a whole number of "
         "cycles; +/-1) or hann (+/-3)",
         std::nullopt, "Window", "bh7: 7-term Blackman-Harris; rect: for a whole number of cycles"},
        {"harmonics", "harmonics", AnalysisParameter::Type::Number, &rules::kHarmonics, nullptr, "N",
         "the highest harmonic order in THD, 2 to 100 (default 9): orders 2 to N", 9.0, "", ""},
        {"bits", "bits", AnalysisParameter::Type::Number, &rules::kBits, nullptr, "B",
         "the converter's resolution for the full-scale figures (dBFS, enob_fs_bits, fit_enob_fs_bits) and "
         "the clipping warning, 12 to 20 (default: the record's own; a data file "
         "without it: 12)",
         std::nullopt, "", ""},
    };
    analysis.run = Run;
    return analysis;
}

}  // namespace

const AnalysisDescriptor& SineDescriptor() {
    static const AnalysisDescriptor analysis = Describe();
    return analysis;
}

SineOptions SineOptionsOf(const AnalysisArguments& arguments) {
    SineOptions options;
    switch (arguments.ChoiceIndex("window")) {
        case 1:
            options.window = SineOptions::Window::Rectangular;
            break;
        case 2:
            options.window = SineOptions::Window::Hann;
            break;
        default:
            options.window = SineOptions::Window::BlackmanHarris7;
    }
    options.highestHarmonic = static_cast<int>(arguments.Number("harmonics").value_or(9));
    return options;
}

}  // namespace tz4870
