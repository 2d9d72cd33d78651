/*
 * Checks the mean, spread, limits and resolution in bits worked out from a run of codes, either by
 * ComputeNoiseFigures in one call or by a NoiseAccumulator that is fed first and asked for its
 * figures afterwards. Constant and very short runs have exact answers; white noise is held to its
 * standard errors and to a plain second computation. The remaining tests cover codes large enough
 * to defeat floating sums, feeding in pieces, an empty accumulator and the change from codes to
 * units.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "analysis/NoiseAccumulator.h"
#include "analysis/NoiseFigures.h"
#include "tests/analysis/TestSignals.h"

namespace tz4870 {

namespace {

// `code` has to fit a part of `bits` bits, signed or not, as the cases below do.
struct ConstantCase {
    std::int32_t bits;
    std::int32_t code;
};

class ConstantCodes : public ::testing::TestWithParam<ConstantCase> {};

TEST_P(ConstantCodes, HaveNoSpreadAndTheFullResolution) {
    const std::vector<std::int32_t> samples(1000, GetParam().code);
    const NoiseFigures figures = ComputeNoiseFigures(samples, GetParam().bits);
    EXPECT_EQ(figures.count, 1000);
    EXPECT_EQ(figures.mean, GetParam().code);
    EXPECT_EQ(figures.std, 0.0);
    EXPECT_EQ(figures.peakToPeak, 0.0);
    EXPECT_EQ(figures.min, GetParam().code);
    EXPECT_EQ(figures.max, GetParam().code);
    // With no spread, log2 of the noise would be minus infinity and the resolution endless; the
    // figures stop at the bits of the part.
    EXPECT_EQ(figures.effectiveResolutionBits, GetParam().bits);
    EXPECT_EQ(figures.noiseFreeResolutionBits, GetParam().bits);
}

// Includes both ends of a signed range: -32768 is the lowest 16-bit code, 524287 = 2^19 - 1 the
// highest 20-bit one.
INSTANTIATE_TEST_SUITE_P(Parts, ConstantCodes,
                         ::testing::Values(ConstantCase{12, 2048}, ConstantCase{16, -32768},
                                           ConstantCase{20, 524287}, ConstantCase{18, 0}));

TEST(NoiseFigures, OfAKnownRunAreExact) {
    // Mean 2, deviations -2..2: variance (4+1+0+1+4)/5 = 2 (the population
    // form; the sample form would give 2.5).
    const std::vector<std::int32_t> samples{0, 1, 2, 3, 4};
    const NoiseFigures figures = ComputeNoiseFigures(samples, 16);
    EXPECT_EQ(figures.mean, 2.0);
    EXPECT_DOUBLE_EQ(figures.std, std::sqrt(2.0));
    EXPECT_EQ(figures.peakToPeak, 4.0);
    // log2(sqrt(2)) = 0.5 bits are lost to the std, and log2(4) = 2 bits to the peak-to-peak.
    EXPECT_DOUBLE_EQ(figures.effectiveResolutionBits, 16.0 - 0.5);
    EXPECT_DOUBLE_EQ(figures.noiseFreeResolutionBits, 16.0 - 2.0);
}

TEST(NoiseFigures, StayExactForLargeCodesWhereFloatingSumsCancel) {
    // A spread of one code on top of 2^30: sum(x^2) - N mean^2 in doubles
    // loses everything to cancellation; the integer sums do not.
    std::vector<std::int32_t> samples;
    // Half the codes are 2^30 and half 2^30 + 1, so each lies 0.5 from the mean and the std is
    // exactly 0.5. The plain sum of squares is about 10^5 * 2^60, more than 64 bits can hold.
    for (int i = 0; i < 100000; ++i) samples.push_back((1 << 30) + (i % 2));
    const NoiseFigures figures = ComputeNoiseFigures(samples, 20);
    EXPECT_EQ(figures.mean, (1 << 30) + 0.5);
    EXPECT_EQ(figures.std, 0.5);
    EXPECT_EQ(figures.peakToPeak, 1.0);
}

TEST(NoiseFigures, OfWhiteNoiseLieWithinTheirStatisticalBounds) {
    constexpr std::size_t n = 200000;
    constexpr double sigma = 3.0;
    const auto codes = WhiteNoiseCodes(n, sigma, 30000.0);
    NoiseAccumulator accumulator;
    accumulator.Add(codes);
    const NoiseFigures figures = accumulator.Figures(16);
    // Rounding to codes adds 1/12 of a code squared of variance.
    const double expected = std::sqrt(sigma * sigma + 1.0 / 12.0);
    // Standard errors: sigma/sqrt(N) for the mean, sigma/sqrt(2N) for the
    // deviation; five of them.
    EXPECT_NEAR(figures.mean, 30000.0, 5 * sigma / std::sqrt(n));
    // The bounds come to about 0.034 codes for the mean and 0.024 for the deviation, whose
    // expected value is 3.014.
    EXPECT_NEAR(figures.std, expected, 5 * expected / std::sqrt(2.0 * n));
    // 16 - log2(3.014) is about 14.41 bits.
    EXPECT_NEAR(figures.effectiveResolutionBits, 16.0 - std::log2(expected), 0.01);
}

TEST(NoiseFigures, AgreeWithANaiveComputation) {
    const auto codes = WhiteNoiseCodes(5000, 40.0, -1000.0, 7);
    const std::vector<double> samples(codes.begin(), codes.end());
    const NoiseFigures figures = ComputeNoiseFigures(codes, 18);

    // Two passes, the mean first and then the squared deviations from it, avoid subtracting two
    // large sums; long double keeps the rounding below the tolerance.
    long double sum = 0;
    for (const double s : samples) sum += s;
    const long double mean = sum / samples.size();
    long double squares = 0;
    for (const double s : samples) squares += (s - mean) * (s - mean);
    const double std = static_cast<double>(std::sqrt(squares / samples.size()));
    const double lowest = *std::min_element(samples.begin(), samples.end());
    const double highest = *std::max_element(samples.begin(), samples.end());

    // Doubles near 1000 lie about 1.1e-13 apart, so 1e-12 leaves room for a few roundings and no
    // more.
    EXPECT_NEAR(figures.mean, static_cast<double>(mean), 1e-12);
    EXPECT_NEAR(figures.std, std, 1e-12);
    EXPECT_EQ(figures.min, lowest);
    EXPECT_EQ(figures.max, highest);
    EXPECT_EQ(figures.peakToPeak, highest - lowest);
    EXPECT_NEAR(figures.noiseFreeResolutionBits, 18 - std::log2(highest - lowest), 1e-12);
}

TEST(NoiseAccumulator, GivesTheSameFiguresInBlocksAndOneByOne) {
    const auto codes = WhiteNoiseCodes(10000, 2.0, 100.0, 3);
    NoiseAccumulator whole;
    whole.Add(codes);
    NoiseAccumulator single;
    // Adds through the overload for a single code, where `whole` takes all 10,000 in one block.
    for (const std::int32_t code : codes) single.Add(code);

    const NoiseFigures a = whole.Figures(12);
    const NoiseFigures b = single.Figures(12);
    EXPECT_EQ(a.count, 10000);
    // Equality without a tolerance: the figures may not depend on how the codes were grouped, as
    // they would if rounding built up with each call.
    EXPECT_EQ(a.mean, b.mean);
    EXPECT_EQ(a.std, b.std);
    EXPECT_EQ(a.min, b.min);
    EXPECT_EQ(a.max, b.max);
}

TEST(NoiseAccumulator, OfNothingHasAZeroCount) {
    // Nothing has been added, so a division by the count would give NaN. The figures are to be 0
    // for the std and the full 14 bits instead.
    const NoiseFigures figures = NoiseAccumulator().Figures(14);
    EXPECT_EQ(figures.count, 0);
    EXPECT_EQ(figures.std, 0.0);
    EXPECT_EQ(figures.effectiveResolutionBits, 14);
}

TEST(NoiseFigures, InUnitsScaleTheValuesButNotTheBits) {
    const std::vector<std::int32_t> samples{2046, 2048, 2050};
    const NoiseFigures codes = ComputeNoiseFigures(samples, 12);
    const double perCode = 0.001;
    // Values in codes are multiplied by the volts per code: the mean 2048 becomes 2.048 and the
    // peak-to-peak of 4 becomes 0.004. The bits compare the noise with the full range, and a
    // common factor cancels in that ratio.
    const NoiseFigures volts = codes.InUnits(perCode);
    EXPECT_DOUBLE_EQ(volts.mean, 2.048);
    EXPECT_DOUBLE_EQ(volts.std, codes.std * 0.001);
    EXPECT_DOUBLE_EQ(volts.peakToPeak, 0.004);
    EXPECT_DOUBLE_EQ(volts.min, 2.046);
    EXPECT_EQ(volts.effectiveResolutionBits, codes.effectiveResolutionBits);
    EXPECT_EQ(volts.count, 3);
}

}  // namespace

}  // namespace tz4870
