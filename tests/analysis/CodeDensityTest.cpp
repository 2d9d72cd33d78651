#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/CodeDensity.h"
#include "tests/analysis/SimulatedRecord.h"

namespace tz4870 {

namespace {

// A 12-bit converter (codes 0 to 4095, 1 mV each) fed a sine or a triangle
// that overdrives both ends, sampled at 1 MHz: 1237 whole cycles in a
// million samples, a number prime to it, so that the phases fall evenly.
constexpr const char* kSine = "part=TZ48010C-2;noise=50;signal=sine;freq=1237;amp=2.1;offset=2.048;";
// Differs from the sine in waveform alone, so both reach the same distance beyond the two ends.
constexpr const char* kRamp = "part=TZ48010C-2;noise=50;signal=triangle;freq=1237;amp=2.1;offset=2.048;";
// Tied to the frequency and the 1 MHz rate: another count could end the record in mid-cycle and
// make some codes look wider than they are.
constexpr std::size_t kSamples = 1000000;

CodeDensityResult Analyse(const std::string& configuration, CodeDensityOptions options = {}) {
    CodeHistogram histogram;
    histogram.Add(SimulatedCodes(configuration, kSamples, 1e6));
    // Overrides whatever range the caller passed, so callers choose just the waveform, line and
    // window.
    options.range = std::pair(0, 4095);
    return AnalyseCodeDensity(histogram, options);
}

double Dnl(const CodeDensityResult& result, std::int32_t code) {
    // The lists start at lo, not at code 0, hence the subtraction. A code outside the analysed
    // span throws from at() instead of reading a neighbour.
    return result.dnl.at(static_cast<std::size_t>(code - result.lo)).second;
}

double Inl(const CodeDensityResult& result, std::int32_t code) {
    return result.inl.at(static_cast<std::size_t>(code - result.lo)).second;
}

TEST(CodeDensity, IdealConverterStaysInsideTheBound) {
    const CodeDensityResult result = Analyse(kSine);
    EXPECT_EQ(result.samples, static_cast<std::int64_t>(kSamples));
    // Codes 0 and 4095 also collect the samples beyond the ends, so their counts say nothing about
    // their width and the analysis leaves them out.
    EXPECT_EQ(result.lo, 1);
    EXPECT_EQ(result.hi, 4094);
    ASSERT_EQ(result.dnl.size(), 4094u);
    // β for a sine of 4200 codes peak to peak over a million samples.
    const double beta = 2.5758293 * std::sqrt(std::numbers::pi * 2100.0 / 1e6);
    EXPECT_NEAR(result.betaLsb99, beta, 0.01);
    // The sine spends this share of its time on the codes analysed, 1 to
    // 4094 (transitions 2047.5 below and 2046.5 above the offset).
    const double inside = (std::asin(2047.5 / 2100.0) + std::asin(2046.5 / 2100.0)) / std::numbers::pi;
    // The share is about 0.857, so a million samples spread over 4094 codes give some 209 hits
    // each.
    EXPECT_NEAR(result.hitsPerCode, inside * 1e6 / 4094.0, 0.5);
    // The minimum is negated so that the larger of the two is the greatest deviation in either
    // direction.
    EXPECT_LT(std::max(-result.dnlMin, result.dnlMax), result.betaLsb99);
    EXPECT_LT(std::max(-result.inlMin, result.inlMax), result.betaLsb99);
    EXPECT_TRUE(result.missingCodes.empty());
}

// The expected curve is a plain function pointer, so the lambdas in the table must not capture
// anything.
struct InjectedCase {
    const char* name;
    std::string configuration;
    CodeDensityOptions::Input input;
    CodeDensityOptions::Line line;
    // The INL expected at a code's lower transition, in LSB.
    double (*inl)(double code);
};

class CodeDensityRecovers : public ::testing::TestWithParam<InjectedCase> {};

TEST_P(CodeDensityRecovers, TheInjectedInl) {
    CodeDensityOptions options;
    options.input = GetParam().input;
    options.line = GetParam().line;
    const CodeDensityResult result = Analyse(GetParam().configuration, options);
    // The whole curve is compared, not just its peak, so a tilt or an offset from the wrong
    // reference line fails too.
    for (const auto& [code, inl] : result.inl) {
        ASSERT_NEAR(inl, GetParam().inl(code), result.betaLsb99) << "code " << code;
    }
    // These shapes bend so slowly that adjacent codes hardly differ: the S of 1.5 LSB changes by
    // at most 1.5π/2048, about 0.0023 LSB per code. The DNL must therefore look like that of an
    // ideal converter.
    EXPECT_LT(std::max(-result.dnlMin, result.dnlMax), result.betaLsb99);
}

// Maps a code's lower transition, half a code below it, onto a scale from about -1 to 1. Code 2048
// gives 0, and code 1 gives -2047/2048.
double Position(double code) {
    return (code - 0.5 - 2047.5) / 2048.0;
}

// For the best-fit bow of 3 the curve is 3(1/3 - x²): +1 in the middle and -2 at the ends, against
// 3 and 0 with an end-point line. The S is zero at both ends and peaks at 1.5 halfway between
// centre and end.
INSTANTIATE_TEST_SUITE_P(
    Shapes, CodeDensityRecovers,
    ::testing::Values(
        // Against the end points the bow is itself; the best straight line
        // through a parabola L(1 - x²) lies at its mean, 2L/3.
        InjectedCase{"BowEndPoint", std::string(kSine) + "inl=bow:2", CodeDensityOptions::Input::Sine,
                     CodeDensityOptions::Line::EndPoint,
                     [](double c) { return 2.0 * (1.0 - Position(c) * Position(c)); }},
        InjectedCase{"BowBestFit", std::string(kSine) + "inl=bow:3", CodeDensityOptions::Input::Sine,
                     CodeDensityOptions::Line::BestFit,
                     [](double c) { return 3.0 * (1.0 / 3.0 - Position(c) * Position(c)); }},
        InjectedCase{"SEndPoint", std::string(kSine) + "inl=s:1.5", CodeDensityOptions::Input::Sine,
                     CodeDensityOptions::Line::EndPoint,
                     [](double c) { return 1.5 * std::sin(std::numbers::pi * Position(c)); }},
        InjectedCase{"SRampEndPoint", std::string(kRamp) + "inl=s:1.5", CodeDensityOptions::Input::Ramp,
                     CodeDensityOptions::Line::EndPoint,
                     [](double c) { return 1.5 * std::sin(std::numbers::pi * Position(c)); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CodeDensity, CarryAndMissingCodesShowInTheDnl) {
    for (const char* source : {kSine, kRamp}) {
        CodeDensityOptions options;
        // Compares pointers, not text, which works because the loop takes its values from these
        // same constants.
        options.input = source == kSine ? CodeDensityOptions::Input::Sine : CodeDensityOptions::Input::Ramp;
        const CodeDensityResult result = Analyse(std::string(source) + "carry=10:0.5;missing=1000", options);
        for (const auto& [code, dnl] : result.dnl) {
            // The carry on bit 10 widens the last code before that bit turns on: 1023 before 1024,
            // and 3071 before 3072. At 2048 bit 10 stays off, so 2047 keeps its width.
            const double expected = code == 1023 || code == 3071 ? 0.5 : code == 1000 ? -1.0 : 0.0;
            ASSERT_NEAR(dnl, expected, result.betaLsb99) << source << " code " << code;
        }
        // Exact, because a code without a single hit has zero width whatever the noise in the
        // other counts.
        EXPECT_EQ(Dnl(result, 1000), -1.0);
        EXPECT_EQ(result.missingCodes, std::vector<std::int32_t>{1000});
        EXPECT_EQ(result.dnlMin, -1.0);
    }
}

// The transition levels follow from the input's distribution, whatever its
// amplitude and offset, as long as it overdrives both ends.
TEST(CodeDensity, DnlDoesNotDependOnTheSinesAmplitudeOrOffset) {
    const CodeDensityResult first = Analyse(std::string(kSine) + "carry=10:0.5");
    // This sine runs from -0.7 V to 4.5 V and the first from -0.052 V to 4.148 V, so both pass the
    // ends of the 0 to 4.095 V range.
    const CodeDensityResult second =
        Analyse("part=TZ48010C-2;noise=50;signal=sine;freq=1237;amp=2.6;offset=1.9;carry=10:0.5");
    for (const std::int32_t code : {1023, 3071}) {
        EXPECT_NEAR(Dnl(first, code), 0.5, first.betaLsb99);
        // Each record has its own statistical error, so the difference is allowed the sum of both
        // bounds.
        EXPECT_NEAR(Dnl(second, code), Dnl(first, code), first.betaLsb99 + second.betaLsb99);
    }
    for (std::int32_t code = 1; code < 4095; code += 7) {
        ASSERT_NEAR(Dnl(second, code), Dnl(first, code), first.betaLsb99 + second.betaLsb99) << code;
    }
}

TEST(CodeDensity, AWindowAnalysesOnlyItsCodes) {
    CodeDensityOptions options;
    options.window = std::pair(1500, 2600);
    options.line = CodeDensityOptions::Line::EndPoint;
    const CodeDensityResult result = Analyse(std::string(kSine) + "carry=11:0.5", options);
    EXPECT_EQ(result.lo, 1500);
    EXPECT_EQ(result.hi, 2600);
    ASSERT_EQ(result.dnl.size(), 1101u);
    EXPECT_NEAR(Dnl(result, 2047), 0.5, result.betaLsb99);
    // The wide code below mid-scale is a step of the transitions above it.
    EXPECT_NEAR(Inl(result, 1500), 0.0, 1e-12);
    // The extra 0.5 LSB is spread over the 1101 codes of the end-point line. The 547 codes below
    // 2047 each fall behind it by 0.5/1101, reaching -0.248; the 553 from 2048 upwards start at
    // +0.251 and return to zero.
    EXPECT_NEAR(Inl(result, 2047), -0.5 * 547.0 / 1101.0, result.betaLsb99);
    EXPECT_NEAR(Inl(result, 2048), 0.5 * 553.0 / 1101.0, result.betaLsb99);
}

TEST(CodeDensity, RecordsThatCannotGiveFiguresAreRefused) {
    const auto refuses = [](const CodeHistogram& histogram, const CodeDensityOptions& options,
                            const std::string& mentions) {
        try {
            AnalyseCodeDensity(histogram, options);
            ADD_FAILURE() << "accepted; expected " << mentions;
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(mentions), std::string::npos) << error.what();
        }
    };
    CodeHistogram empty;
    refuses(empty, {}, "no samples");
    CodeHistogram few;
    few.Add(std::vector<std::int32_t>{5, 6, 7, 5, 7});
    refuses(few, {}, "only codes 5 to 7");
    CodeHistogram sine;
    sine.Add(
        SimulatedCodes("part=TZ48010C-2;noise=50;signal=sine;freq=1237;amp=1.5;offset=2.048", 100000, 1e6));
    CodeDensityOptions range;
    range.range = std::pair(0, 4095);
    refuses(sine, range, "overdrive both ends");
    CodeDensityOptions window;
    window.window = std::pair(100, 4000);
    refuses(sine, window, "not inside the codes analysed");
    CodeDensityOptions oneCode;
    oneCode.window = std::pair(2000, 2000);
    refuses(sine, oneCode, "the codes 2000 to 2000 are too few: DNL and INL need at least 2 codes");
    CodeHistogram wild;
    EXPECT_THROW(wild.Add(std::vector<std::int32_t>{-2000000000, 2000000000}), std::invalid_argument);
    EXPECT_TRUE(wild.Empty());
}

// A ramp whose top code analysed is one and a half times as wide as the
// rest: its upper transition, the top one, lies half an LSB off the line
// through the others, for either line.
TEST(CodeDensity, TheTopTransitionIsInTheInl) {
    constexpr std::int32_t kCodes = 64;
    std::vector<std::int32_t> codes;
    for (std::int32_t code = 0; code < kCodes; ++code) {
        const int hits = code == kCodes - 2 ? 1500 : 1000;
        codes.insert(codes.end(), static_cast<std::size_t>(hits), code);
    }
    CodeHistogram histogram;
    histogram.Add(codes);
    for (const auto line : {CodeDensityOptions::Line::BestFit, CodeDensityOptions::Line::EndPoint}) {
        SCOPED_TRACE(line == CodeDensityOptions::Line::BestFit ? "best-fit" : "end-point");
        CodeDensityOptions options;
        options.input = CodeDensityOptions::Input::Ramp;
        options.line = line;
        const CodeDensityResult result = AnalyseCodeDensity(histogram, options);
        ASSERT_EQ(result.hi, kCodes - 2);
        ASSERT_EQ(result.inl.size(), result.dnl.size() + 1);
        EXPECT_EQ(result.inl.back().first, result.hi + 1);
        EXPECT_EQ(result.inlMax,
                  std::max_element(result.inl.begin(), result.inl.end(), [](const auto& a, const auto& b) {
                      return a.second < b.second;
                  })->second);
        if (line == CodeDensityOptions::Line::BestFit) {
            // The top transition stands half an LSB above the line through
            // the others, less the line's own lean towards it.
            EXPECT_NEAR(result.inlMax, result.inl.back().second, 1e-12)
                << "the top transition holds the largest";
            EXPECT_GT(result.inlMax, 0.45);
        } else {
            // Through both ends: 0 at the top, and the codes below each
            // 1000 / mean width of an LSB wide.
            const double meanWidth = 62500.0 / 62.0;
            EXPECT_NEAR(result.inl.back().second, 0.0, 1e-12);
            EXPECT_NEAR(result.inlMin, -61.0 * (1.0 - 1000.0 / meanWidth), 1e-9);
        }
    }
}

TEST(CodeDensity, PlannerAndBoundAgree) {
    using Input = CodeDensityOptions::Input;
    // A full-scale sine on 16 bits measured to ±0.1 LSB.
    const CodeDensityPlan plan = PlanCodeDensity(Input::Sine, 65536.0, 0.1, 10000.0);
    // About 68.3 million samples, or some 6830 seconds at 10 kHz. Putting that count into
    // CodeDensityBeta must return the 0.1 LSB asked for, which ties the two functions together.
    EXPECT_NEAR(plan.samples, std::numbers::pi * 32768.0 * 2.5758293 * 2.5758293 / 0.01, 1.0);
    EXPECT_NEAR(plan.seconds, plan.samples / 10000.0, 1e-6);
    EXPECT_NEAR(CodeDensityBeta(Input::Sine, 65536.0, plan.samples), 0.1, 1e-6);
    const CodeDensityPlan ramp = PlanCodeDensity(Input::Ramp, 4096.0, 0.2, 0.0);
    // A ramp visits its codes evenly and needs no factor of π/2, which a sine of the same span
    // does; here that is about 679,000 samples.
    EXPECT_NEAR(ramp.samples, std::ceil(4096.0 * 2.5758293 * 2.5758293 / 0.04), 1.0);
    // A rate of zero gives no duration, and a wanted bound of zero gives no sample count, so
    // neither ends in a division by zero.
    EXPECT_EQ(ramp.seconds, 0.0);
    EXPECT_EQ(PlanCodeDensity(Input::Sine, 4096.0, 0.0, 1.0).samples, 0.0);
}

}  // namespace

}  // namespace tz4870
