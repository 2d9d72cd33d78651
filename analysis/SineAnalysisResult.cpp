/*
 * Turns the numbers of a finished sine analysis into named, united and rounded entries of a
 * general result. Two constant tables pair each key with a pointer to a member of SineResult, and
 * one function walks them in order, then adds the window, the harmonics and the warnings. Nothing
 * is computed here, so a new scalar figure needs only a table row.
 */
#include "analysis/SineAnalysisResult.h"

namespace tz4870 {

namespace {

constexpr int kHzDigits = 10;
constexpr int kCodeDigits = 8;
constexpr int kDbDigits = 5;
constexpr int kBitsDigits = 4;

struct Quoted {
    const char* name;
    double SineResult::*value;
    const char* unit;
    int digits;
};

// Kept apart from Quoted because a pointer to a double member cannot point to an optional one. A
// figure that is none is still handed to Add under its key, not skipped.
struct QuotedIfAny {
    const char* name;
    std::optional<double> SineResult::*value;
    const char* unit;
    int digits;
};

// Row order is output order, since the loop below adds the entries as they stand.
constexpr Quoted kFitted[] = {
    {"frequency_hz", &SineResult::frequencyHz, "Hz", kHzDigits},
    {"amplitude_codes", &SineResult::amplitudeCodes, "codes", kCodeDigits},
    {"offset_codes", &SineResult::offsetCodes, "codes", kCodeDigits},
};

// In the order they are printed, after the fitted sine's.
constexpr QuotedIfAny kFigures[] = {
    {"snr_db", &SineResult::snrDb, "dB", kDbDigits},
    {"snr_dbfs", &SineResult::snrDbfs, "dBFS", kDbDigits},
    {"thd_db", &SineResult::thdDb, "dB", kDbDigits},
    {"sinad_db", &SineResult::sinadDb, "dB", kDbDigits},
    {"sfdr_db", &SineResult::sfdrDb, "dB", kDbDigits},
    {"sfdr_dbfs", &SineResult::sfdrDbfs, "dBFS", kDbDigits},
    {"enob_bits", &SineResult::enobBits, "bits", kBitsDigits},
    {"enob_fs_bits", &SineResult::enobFsBits, "bits", kBitsDigits},
    {"fit_sinad_db", &SineResult::fitSinadDb, "dB", kDbDigits},
    {"fit_enob_bits", &SineResult::fitEnobBits, "bits", kBitsDigits},
    {"fit_enob_fs_bits", &SineResult::fitEnobFsBits, "bits", kBitsDigits},
    {"noise_floor_db", &SineResult::noiseFloorDb, "dB", kDbDigits},
    {"jitter_limit_db", &SineResult::jitterLimitDb, "dB", kDbDigits},
};

}  // namespace

AnalysisResult SineAnalysisResult(const SineResult& sine, bool rateGiven) {
    AnalysisResult result;
    for (const Quoted& figure : kFitted)
        result.Add(figure.name, sine.*figure.value, figure.unit).Digits(figure.digits);
    for (const QuotedIfAny& figure : kFigures)
        result.Add(figure.name, sine.*figure.value, figure.unit).Digits(figure.digits);
    result.AddText("window", WindowName(sine.window));
    result.Add("harmonics_max_order", static_cast<double>(sine.highestHarmonic), "");
    // The values lie flat, three to a harmonic in column order: order 2 at 2000 Hz and -80 dBc
    // appends 2, 2000, -80. Columns, digits and the insert below must change together.
    AnalysisCurve harmonics{"harmonics", {"order", "frequency_hz", "dbc"}, {},
                            true,        {0, kHzDigits, kDbDigits},        "harmonic"};
    for (const SineHarmonic& harmonic : sine.harmonics)
        harmonics.values.insert(harmonics.values.end(),
                                {static_cast<double>(harmonic.order), harmonic.frequencyHz, harmonic.dbc});
    result.AddCurve(std::move(harmonics));
    // Copied because `sine` is const and a warning may go in front.
    std::vector<std::string> warnings = sine.warnings;
    // At 1 Hz a printed frequency of 0.1 means one cycle in ten samples.
    if (!rateGiven)
        warnings.insert(warnings.begin(),
                        "no --period: frequencies are in cycles per sample (a rate of 1 Hz)");
    result.AddTexts("warnings", std::move(warnings), "warning");
    return result;
}

}  // namespace tz4870
