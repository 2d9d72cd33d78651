/*
 * Defines the noise analysis: its texts, its parameters and the function that runs it. The run
 * makes one pass over the record's codes, feeding each block to an accumulator for the figures
 * and, when a period is given, to the curves as well. Where the curves reread old codes from is
 * chosen beforehand by the kind of record. Resolution, reference and span are settled after the
 * pass, since they only scale the figures, and AnalyseNoise then assembles the result.
 */
#include "analysis/NoiseDescriptor.h"

#include <cmath>
#include <memory>

#include "analysis/HeldCodeHistory.h"
#include "analysis/NoiseAccumulator.h"
#include "analysis/NoiseAnalysis.h"
#include "analysis/RecordCodeHistory.h"
#include "analysis/SpilledCodeHistory.h"
#include "rules/RequestRules.h"
#include "rules/RuleFailure.h"

namespace tz4870 {

namespace {

AnalysisResult Run(const AnalysisRecord& record, const AnalysisArguments& arguments) {
    const std::optional<double> periodMs = arguments.Number("period");
    NoiseScale scale;
    // Milliseconds to hertz: a period of 0.5 ms gives 2000 Hz. With no period the rate stays
    // unset, which later leaves out the density and the curves.
    if (periodMs) scale.sampleRateHz = 1000.0 / *periodMs;
    // Every code streams through: a file is read once, whatever its length,
    // and the Allan deviation reads the codes it needs again from where they
    // are: the record in memory, an HDF5 record by position, or a temporary
    // copy of a text file.
    std::unique_ptr<CodeHistory> history;
    // The order matters: reading by position is preferred, since it needs no copy. A record that
    // can only be streamed has its codes spilled, and one with neither reader is taken from its
    // codes in memory.
    if (record.readAt) {
        history = std::make_unique<RecordCodeHistory>(record.readAt);
    } else if (record.read) {
        history = std::make_unique<SpilledCodeHistory>();
    } else {
        history = std::make_unique<HeldCodeHistory>(record.codes);
    }
    // The curves work through this history, so it is declared first and therefore outlives them.
    NoiseCurves curves(scale.sampleRateHz.value_or(0.0), *history);
    NoiseAccumulator accumulator;
    VisitCodes(record, [&](std::span<const std::int32_t> block) {
        accumulator.Add(block);
        // Without a period the curves are skipped, so nothing is handed to the history either and
        // no copy of a streamed record is made.
        if (periodMs) curves.Add(block);
    });
    // Checked after the pass because a streamed record's length is known only once it has been
    // read. It also keeps an empty record from yielding a result with no values.
    if (accumulator.Count() == 0) throw RuleFailure(FailureKind::EmptyRecord, "no samples");
    // An argument wins over the record's own value, here and for the reference and span. The
    // resolution must be settled before the volts per code, which divide by two to its power.
    scale.resolutionBits = static_cast<std::int32_t>(arguments.Number("bits").value_or(record.bits));
    const double ref = arguments.Number("ref").value_or(record.refVoltage);
    const double span = arguments.Number("span").value_or(record.span);
    // With a 4.096 V reference, 12 bits and a span of 1 this is 4.096 / 4096 = 0.001 V per code.
    // The power of two is exact, so the scaling adds no error of its own there.
    scale.voltsPerCode = ref / std::ldexp(1.0, scale.resolutionBits) * span;
    // The accumulator gets the same resolution as the scale, so the resolution figures from the
    // measured spread and those from 6.6 standard deviations share one base.
    return AnalyseNoise(accumulator.Figures(scale.resolutionBits), curves, scale);
}

// Gathers what the user sees and what the program needs to call the analysis. The description
// repeats keys, limits and defaults that are set elsewhere, so a change to the figures in
// AnalyseNoise has to be carried into this text.
AnalysisDescriptor Describe() {
    AnalysisDescriptor analysis;
    analysis.name = "analyze";
    analysis.title = "Noise Analysis";
    analysis.menuText = "&Noise Analysis";
    analysis.objectName = "noise";
    analysis.placementKey = "window/noisePanelOpen";
    analysis.summary = "noise figures, spectral density and Allan deviation of every code of a data file";
    analysis.description =
        "Reads every code of the record (of a data file, by the count and end-of-file\n"
        "rules of Load Data, without its 30000-sample window) and gives, key by key:\n\n"
        "  count, mean, std (population, over N), min, max, peak_to_peak   in codes\n"
        "  peak_to_peak_6p6sigma        6.6 x std, the spread of 99.9 % of normal noise\n"
        "  effective_resolution_bits    B - log2(std)\n"
        "  noise_free_resolution_bits   B - log2(peak_to_peak), as measured: it falls\n"
        "                               as the record grows\n"
        "  noise_free_resolution_bits_6p6sigma   B - log2(6.6 x std), the figure\n"
        "                               datasheets quote, the same for any length\n"
        "  resolution_bits              B; no resolution is above B (a spread of\n"
        "                               one code or less gives B)\n"
        "  volts_per_code, mean_volts, std_volts, peak_to_peak_volts,\n"
        "  peak_to_peak_6p6sigma_volts\n\n"
        "Whole numbers keep every digit; other figures have the digits that read\n"
        "back as the same value. A figure of the spread needs two codes: with one,\n"
        "it is left out (null in JSON).\n\n"
        "With a period (the milliseconds between samples; without --period, an HDF5\n"
        "record's host times give it) also sample_rate_hz, the noise density (the mean of the power\n"
        "spectral density over its bins, as an amplitude: Welch, Hann window, 50 %\n"
        "overlap; white noise of std s reads s x sqrt(2/rate)) in codes/rtHz and\n"
        "nV/rtHz, and one 'adev: TAU_S VALUE' line per octave of the overlapping\n"
        "Allan deviation in codes (m = 1, 2, 4, ... codes up to a quarter of the\n"
        "record, each over every start). Both curves cover every code of a record of\n"
        "any length, a file read once in a few megabytes. The longest averaging\n"
        "times read their codes again: from an HDF5 record where it lies; past\n"
        "131072 codes of a text file (or a set with one), from a copy (4 bytes a\n"
        "code: 400 MB for 100,000,000) in a nameless temporary file in $TMPDIR (else\n"
        "/tmp), gone when the command ends; a folder that cannot take the copy is a\n"
        "file error. Codes in memory are read where they are.\n";
    analysis.refusals = "";
    analysis.jsonNote =
        "; with a period it adds \"asd\" ([frequency_hz, codes/rtHz] pairs), \"adev\" ([tau_s, codes] "
        "pairs) and \"adev_bounds\" ([tau_s, low, high]: the 68 % interval of each point for white noise)";
    analysis.input = AnalysisDescriptor::Input::Codes;
    analysis.pythonRecord = "codes";
    // Run looks arguments up by the first name of each entry, "period" and "ref", not by the
    // second, "period_ms" and "ref_voltage". None has a fixed default: the last three fall back on
    // the record in Run, and a missing period means no curves.
    analysis.parameters = {
        {"period", "period_ms", AnalysisParameter::Type::Number, &rules::kAnalysisPeriodMs, nullptr, "MS",
         "the measured interval between samples in milliseconds, 0.001 to 3600000. A log's --period is the "
         "pause after each sample, so its samples come further apart: give the log's run time divided by "
         "its points",
         std::nullopt, "", ""},
        {"bits", "bits", AnalysisParameter::Type::Number, &rules::kBits, nullptr, "B",
         "converter resolution, 12 to 20 (default: the record's own; a data file without it: 12)",
         std::nullopt, "", ""},
        {"ref", "ref_voltage", AnalysisParameter::Type::Number, &rules::kRefVoltage, nullptr, "VOLTS",
         "reference voltage, 0 to 10.5 (default: the record's own, else 4.096)", std::nullopt, "", ""},
        {"span", "span", AnalysisParameter::Type::Number, &rules::kSpan, nullptr, "S",
         "the converter's input span as a multiple of the reference, above 0 to 1000 (default: the "
         "record's own, else 1)",
         std::nullopt, "", ""},
    };
    analysis.run = Run;
    return analysis;
}

}  // namespace

// Built on first use and kept for the rest of the program, so callers may hold on to the
// reference.
const AnalysisDescriptor& NoiseDescriptor() {
    static const AnalysisDescriptor analysis = Describe();
    return analysis;
}

}  // namespace tz4870
