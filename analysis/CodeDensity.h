#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/CodeHistogram.h"

namespace tz4870 {

// The code-density (histogram) test of a converter's static linearity: the
// transition levels follow from the cumulative histogram, by the arcsine
// distribution of a sine or the flat one of a ramp (or triangle).
struct CodeDensityOptions {
    enum class Input { Sine, Ramp };
    enum class Line { BestFit, EndPoint };
    Input input = Input::Sine;
    Line line = Line::BestFit;
    // Only these codes (both included); the codes the record hits otherwise.
    std::optional<std::pair<std::int32_t, std::int32_t>> window;
    // The converter's lowest and highest codes, when known: the record must
    // then reach both, as an input overdriving both ends does.
    std::optional<std::pair<std::int32_t, std::int32_t>> range;
};

struct CodeDensityResult {
    CodeDensityOptions::Input input = CodeDensityOptions::Input::Sine;
    CodeDensityOptions::Line line = CodeDensityOptions::Line::BestFit;
    std::int64_t samples = 0;
    // The codes analysed: the first and last codes hit take the input's tails
    // and are left out.
    std::int32_t lo = 0;
    std::int32_t hi = 0;
    std::vector<std::pair<std::int32_t, double>> dnl;  // LSB, code by code
    // LSB, at each code's lower transition, against the line chosen, and at
    // the top transition (below code hi + 1).
    std::vector<std::pair<std::int32_t, double>> inl;
    double dnlMin = 0.0;
    double dnlMax = 0.0;
    double inlMin = 0.0;
    double inlMax = 0.0;
    std::vector<std::int32_t> missingCodes;  // DNL -1: never hit
    double hitsPerCode = 0.0;                // on average over the codes analysed
    // The half width, in LSB, of the 99 % confidence interval of each DNL
    // value that the record's length allows where codes are hit least.
    double betaLsb99 = 0.0;
};

// Throws std::invalid_argument with a message for the user when the record
// cannot give the figures: too few codes hit, a window outside the codes
// analysed, or an input that does not reach both ends of a known range.
CodeDensityResult AnalyseCodeDensity(const CodeHistogram& histogram, const CodeDensityOptions& options);

// The record length that measures DNL to ±`betaLsb` with 99 % confidence
// over `codes` codes (2^bits for a full-scale input): N = π·(codes/2)·Z²/β²
// for a sine, codes·Z²/β² for a ramp, Z = 2.576.
struct CodeDensityPlan {
    double samples = 0.0;
    double seconds = 0.0;  // at the rate given; 0 without one
};
CodeDensityPlan PlanCodeDensity(CodeDensityOptions::Input input, double codes, double betaLsb,
                                double sampleRateHz);

// The ±β at 99 % confidence that `samples` samples give over `codes` codes.
double CodeDensityBeta(CodeDensityOptions::Input input, double codes, double samples);

}  // namespace tz4870
