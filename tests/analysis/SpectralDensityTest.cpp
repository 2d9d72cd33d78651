/*
 * Checks WelchAsd against a slow DFT reference, against the known levels of white noise and of a
 * sine, and for equal results from integer codes and doubles. The last tests pin the inputs that
 * give an empty result and the lengths DefaultSegmentLength picks. The signals come from seeded
 * generators, so the statistical tolerances are met or missed by the same samples on every run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "analysis/SpectralDensity.h"
#include "tests/analysis/TestSignals.h"

namespace tz4870 {

namespace {

// Welch's method written out the slow way, a DFT sum per bin, as the
// independent reference for the FFT version.
std::vector<double> NaiveWelchAsd(const std::vector<double>& x, double fs, std::size_t length) {
    std::vector<double> power(length / 2 + 1, 0.0);
    double windowPower = 0.0;
    std::vector<double> w(length);
    for (std::size_t i = 0; i < length; ++i) {
        // Dividing by length rather than length - 1 makes this the periodic Hann window: 0 at i =
        // 0 and 1 at i = length / 2.
        w[i] = std::pow(std::sin(std::numbers::pi * static_cast<double>(i) / length), 2.0);
        windowPower += w[i] * w[i];
    }
    int segments = 0;
    // Segments overlap by half, and a tail too short for a whole one is dropped: 1000 samples at
    // length 64 give 30 segments, the last from 928 to 991, leaving out 8 samples.
    for (std::size_t start = 0; start + length <= x.size(); start += length / 2, ++segments) {
        double mean = 0.0;
        for (std::size_t i = 0; i < length; ++i) mean += x[start + i];
        // Without this the window would smear the constant level, 100 in the test below, into bin
        // 1.
        mean /= static_cast<double>(length);
        for (std::size_t k = 0; k <= length / 2; ++k) {
            std::complex<double> bin = 0.0;
            for (std::size_t i = 0; i < length; ++i) {
                bin += (x[start + i] - mean) * w[i] *
                       std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(k * i) / length);
            }
            power[k] += std::norm(bin);
        }
    }
    std::vector<double> asd;
    // Bin 0 and the bin at fs / 2 are left out, so length 64 yields 31 values and index 0 is bin
    // 1. The remaining bins have a mirror image at negative frequency, which the factor 2 folds
    // in.
    for (std::size_t k = 1; k < length / 2; ++k) {
        asd.push_back(std::sqrt(2.0 * power[k] / (fs * windowPower * segments)));
    }
    return asd;
}

TEST(WelchAsd, AgreesWithANaiveDftComputation) {
    const auto samples = WhiteNoise(1000, 5.0, 100.0, 11);
    const auto asd = WelchAsd(samples, 250.0, 64);
    const auto naive = NaiveWelchAsd(samples, 250.0, 64);
    ASSERT_EQ(asd.size(), naive.size());
    for (std::size_t k = 0; k < asd.size(); ++k) {
        EXPECT_DOUBLE_EQ(asd[k].frequencyHz, 250.0 * static_cast<double>(k + 1) / 64.0);
        EXPECT_NEAR(asd[k].value, naive[k], 1e-9 * naive[k]) << "bin " << k + 1;
    }
}

TEST(WelchAsd, OfWhiteNoiseIsFlatAtSigmaTimesRootOfTwoOverFs) {
    constexpr double sigma = 2.0;
    constexpr double fs = 1000.0;
    const auto asd = WelchAsd(WhiteNoise(1 << 18, sigma, 1e5), fs, 1024);
    ASSERT_EQ(asd.size(), 511u);
    // The variance spreads evenly over 0 to fs / 2: 4 / 500 Hz = 0.008 per Hz, whose root is
    // 0.0894.
    const double expected = sigma * std::sqrt(2.0 / fs);
    double sum = 0.0;
    for (const auto& point : asd) {
        sum += point.value;
        // 511 averaged segments leave each bin's amplitude about 2.5 %
        // uncertain; 15 % is six of those.
        EXPECT_NEAR(point.value, expected, 0.15 * expected) << point.frequencyHz << " Hz";
    }
    EXPECT_NEAR(sum / static_cast<double>(asd.size()), expected, 0.01 * expected);
    EXPECT_DOUBLE_EQ(asd.back().frequencyHz, fs / 2 - fs / 1024);
}

TEST(WelchAsd, PutsA50HzPickupAtItsFrequencyWithItsPower) {
    constexpr double fs = 1000.0;
    constexpr double amplitude = 100.0;
    auto samples = Sine(1 << 16, amplitude, 50.0, fs);
    const auto noise = WhiteNoise(samples.size(), 1.0, 0.0, 5);
    // The offset is twenty times the sine's amplitude, so the highest bin lies at 50 Hz only if
    // the constant level is taken out first.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] += noise[i] + 2048.0;

    const auto asd = WelchAsd(samples, fs, 2048);
    const auto peak = std::max_element(asd.begin(), asd.end(),
                                       [](const auto& a, const auto& b) { return a.value < b.value; });
    const double binWidth = fs / 2048;
    // 50 Hz falls at 102.4 bins of 0.488 Hz, between two bins, so an exact match cannot be asked
    // for.
    EXPECT_NEAR(peak->frequencyHz, 50.0, binWidth);

    // Parseval: the density squared, summed over the window's main lobe,
    // gives the sine's mean square A^2/2.
    double power = 0.0;
    for (const auto& point : asd) {
        // This takes bins 100 to 105. A squared density is power per Hz, hence the factor
        // binWidth; the sum should come to 5000, give or take 100.
        if (std::abs(point.frequencyHz - 50.0) <= 3 * binWidth) power += point.value * point.value * binWidth;
    }
    EXPECT_NEAR(power, amplitude * amplitude / 2, 0.02 * amplitude * amplitude / 2);
}

TEST(WelchAsd, OfCodesEqualsThatOfTheSameValuesAsDoubles) {
    const auto codes = WhiteNoiseCodes(4096, 3.0, 500000.0, 2);
    const std::vector<double> samples(codes.begin(), codes.end());
    const auto a = WelchAsd(std::span<const std::int32_t>(codes), 100.0);
    const auto b = WelchAsd(std::span<const double>(samples), 100.0);
    ASSERT_EQ(a.size(), DefaultSegmentLength(4096) / 2 - 1);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k].value, b[k].value, 1e-9 * b[k].value);
}

TEST(WelchAsd, NeedsASegmentOfSamplesAndAPositiveRate) {
    const std::vector<double> three{1, 2, 3};
    EXPECT_TRUE(WelchAsd(three, 100.0).empty());
    EXPECT_TRUE(WelchAsd(WhiteNoise(100, 1.0), 100.0, 128).empty());
    EXPECT_TRUE(WelchAsd(WhiteNoise(100, 1.0), 0.0).empty());
    EXPECT_TRUE(WelchAsd(std::vector<double>{}, 100.0).empty());
}

TEST(DefaultSegmentLength, IsAPowerOfTwoWithSeveralSegmentsUpToALimit) {
    EXPECT_EQ(DefaultSegmentLength(0), 0u);
    // The length does not simply grow with the input: 40 samples get 32, which fits once, while
    // 100 get 16, which fits eleven times at half overlap.
    EXPECT_EQ(DefaultSegmentLength(40), 32u);
    EXPECT_EQ(DefaultSegmentLength(100), 16u);
    EXPECT_EQ(DefaultSegmentLength(4096), 1024u);
    EXPECT_EQ(DefaultSegmentLength(5000000), 8192u);
}

}  // namespace

}  // namespace tz4870
