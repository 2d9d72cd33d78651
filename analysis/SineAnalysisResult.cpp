#include "analysis/SineAnalysisResult.h"

namespace tz4870 {

namespace {

constexpr int kHzDigits = 10;
constexpr int kCodeDigits = 8;
constexpr int kDbDigits = 5;
constexpr int kBitsDigits = 4;

}  // namespace

AnalysisResult SineAnalysisResult(const SineResult& sine, bool rateGiven) {
    AnalysisResult result;
    result.Add("frequency_hz", sine.frequencyHz, "Hz").Digits(kHzDigits);
    result.Add("amplitude_codes", sine.amplitudeCodes, "codes").Digits(kCodeDigits);
    result.Add("offset_codes", sine.offsetCodes, "codes").Digits(kCodeDigits);
    result.Add("snr_db", sine.snrDb, "dB").Digits(kDbDigits);
    result.Add("thd_db", sine.thdDb, "dB").Digits(kDbDigits);
    result.Add("sinad_db", sine.sinadDb, "dB").Digits(kDbDigits);
    result.Add("sfdr_db", sine.sfdrDb, "dB").Digits(kDbDigits);
    result.Add("enob_bits", sine.enobBits, "bits").Digits(kBitsDigits);
    result.Add("enob_fs_bits", sine.enobFsBits, "bits").Digits(kBitsDigits);
    result.Add("fit_sinad_db", sine.fitSinadDb, "dB").Digits(kDbDigits);
    result.Add("fit_enob_bits", sine.fitEnobBits, "bits").Digits(kBitsDigits);
    result.Add("noise_floor_db", sine.noiseFloorDb, "dB").Digits(kDbDigits);
    result.Add("jitter_limit_db", sine.jitterLimitDb, "dB").Digits(kDbDigits);
    AnalysisCurve harmonics{"harmonics", {"order", "frequency_hz", "dbc"}, {},
                            true,        {0, kHzDigits, kDbDigits},        "harmonic"};
    for (const SineHarmonic& harmonic : sine.harmonics)
        harmonics.values.insert(harmonics.values.end(),
                                {static_cast<double>(harmonic.order), harmonic.frequencyHz, harmonic.dbc});
    result.AddCurve(std::move(harmonics));
    std::vector<std::string> warnings = sine.warnings;
    if (!rateGiven)
        warnings.insert(warnings.begin(),
                        "no --period: frequencies are in cycles per sample (a rate of 1 Hz)");
    result.AddTexts("warnings", std::move(warnings), "warning");
    return result;
}

}  // namespace tz4870
