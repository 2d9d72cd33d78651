/*
 * Feeds configuration strings through SimulationConfig::Parse into NoiseModel and compares the
 * voltages and codes that come out with values worked out by hand. Time is an argument of
 * NextVolts, so no test waits. Tests of exact points set noise=0, whereas those of noise and
 * jitter fix a seed and compare whole sequences or their statistics.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "sim/NoiseModel.h"
#include "sim/SimulationConfig.h"

namespace tz4870 {

namespace {

// A fresh model per call restarts the random stream from the seed, so two calls with the same
// string can be compared sample by sample. With the default step the samples are drawn at time 0.
std::vector<double> Draw(const std::string& configuration, int count, double step = 0.0) {
    NoiseModel model(SimulationConfig::Parse(configuration));
    std::vector<double> volts;
    for (int i = 0; i < count; ++i) volts.push_back(model.NextVolts(i * step));
    return volts;
}

TEST(NoiseModel, SameSeedSameSamplesOtherSeedOthers) {
    EXPECT_EQ(Draw("seed=5", 100), Draw("seed=5", 100));
    EXPECT_NE(Draw("seed=5", 100), Draw("seed=6", 100));
}

TEST(NoiseModel, MeanAndRmsAreTheConfiguredOnes) {
    const auto volts = Draw("volts=1.5;noise=250;seed=9", 40000);
    double sum = 0;
    for (const double v : volts) sum += v;
    const double mean = sum / static_cast<double>(volts.size());
    double squares = 0;
    for (const double v : volts) squares += (v - mean) * (v - mean);
    const double rms = std::sqrt(squares / static_cast<double>(volts.size()));
    // For independent samples the mean of 40000 scatters by 250 µV / 200 = 1.25 µV, so the
    // tolerance of 5 µV is four standard errors.
    EXPECT_NEAR(mean, 1.5, 5e-6);
    EXPECT_NEAR(rms, 250e-6, 5e-6);
}

TEST(NoiseModel, DriftAndMainsFollowTime) {
    NoiseModel drift(SimulationConfig::Parse("volts=1;noise=0;drift=100"));
    EXPECT_NEAR(drift.NextVolts(10.0), 1.001, 1e-12);
    NoiseModel mains(SimulationConfig::Parse("volts=0;noise=0;mains=1000"));
    EXPECT_NEAR(mains.NextVolts(0.005), 0.001, 1e-12);  // a quarter period of 50 Hz
    EXPECT_NEAR(mains.NextVolts(0.010), 0.0, 1e-12);
}

TEST(NoiseModel, CodesAreQuantisedAndClamped) {
    NoiseModel model(SimulationConfig::Parse("noise=0;volts=5"));
    const BoardCoding coding = BoardCatalogue::CodingFor("TZ48016C-6", "HX7010A");
    EXPECT_EQ(model.NextCode(0, coding), 16000);
    EXPECT_EQ(BoardCatalogue::Quantise(100.0, coding), 32767);
    EXPECT_EQ(BoardCatalogue::Quantise(-100.0, coding), -32768);
    // One code of this board is 5 V / 16000 = 312.5 µV, so 200 µV is 0.64 of a code and rounds to
    // 1, while 100 µV is 0.32 and rounds to 0.
    EXPECT_EQ(BoardCatalogue::Quantise(0.0002, coding), 1);
    EXPECT_EQ(BoardCatalogue::Quantise(0.0001, coding), 0);
    EXPECT_EQ(BoardCatalogue::Quantise(-0.0002, coding), -1);
}

TEST(NoiseModel, SineAndTriangleFollowTheSampleTime) {
    NoiseModel sine(SimulationConfig::Parse("volts=1;noise=0;signal=sine;freq=250;amp=0.5"));
    EXPECT_NEAR(sine.NextVolts(0.0), 1.0, 1e-12);
    EXPECT_NEAR(sine.NextVolts(0.001), 1.5, 1e-12);  // a quarter period
    EXPECT_NEAR(sine.NextVolts(0.003), 0.5, 1e-12);
    NoiseModel triangle(SimulationConfig::Parse("noise=0;signal=triangle;freq=1;amp=2;offset=-1"));
    EXPECT_NEAR(triangle.NextVolts(0.125), 0.0, 1e-9);  // half way up
    EXPECT_NEAR(triangle.NextVolts(0.25), 1.0, 1e-9);
    EXPECT_NEAR(triangle.NextVolts(0.5), -1.0, 1e-9);
    EXPECT_NEAR(triangle.NextVolts(0.875), -2.0, 1e-9);  // half way back up from the bottom
}

TEST(NoiseModel, HarmonicAddsItsShareOfTheAmplitude) {
    // A harmonic at -20 dB has a tenth of the amplitude; the fundamental stands at sin 30° = 0.5.
    NoiseModel model(SimulationConfig::Parse("noise=0;signal=sine;freq=1;amp=1;offset=0;harmonic=3:-20"));
    // At a twelfth of the period the third harmonic is at its crest.
    EXPECT_NEAR(model.NextVolts(1.0 / 12.0), 0.5 + 0.1, 1e-12);
}

// Jitter moves the sample time and leaves the noise of every sample alone.
TEST(NoiseModel, JitterHasItsOwnStream) {
    const auto plain = Draw("noise=100;signal=sine;freq=1000;amp=1;seed=3", 2000, 1e-5);
    const auto jittered = Draw("noise=100;signal=sine;freq=1000;amp=1;seed=3;jitter=1", 2000, 1e-5);
    const auto again = Draw("noise=100;signal=sine;freq=1000;amp=1;seed=3;jitter=1", 2000, 1e-5);
    EXPECT_EQ(jittered, again);
    double squares = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) squares += std::pow(jittered[i] - plain[i], 2);
    // A time error of σt on a slope of 2πfA volts per second, on average over the period.
    const double expected = 2.0 * std::numbers::pi * 1000.0 * 1e-6 / std::sqrt(2.0);
    EXPECT_NEAR(std::sqrt(squares / static_cast<double>(plain.size())), expected, 0.1 * expected);
    // A constant level has the same value at a shifted time, so the two sequences match only if
    // jitter leaves the noise draws unchanged.
    const auto dc = Draw("noise=100;seed=3", 100);
    EXPECT_EQ(dc, Draw("noise=100;seed=3;jitter=5", 100));
}

TEST(NoiseModel, TransferModelQuantisesTheCodes) {
    NoiseModel model(SimulationConfig::Parse("noise=0;volts=2.048;missing=2048"));
    const BoardCoding coding = BoardCatalogue::CodingFor("TZ48010C-2", "HX7001A");
    // At 1 mV per code 2.048 V is code 2048; with that code missing the converter gives the next
    // one up.
    EXPECT_EQ(model.NextCode(0, coding), 2049);
}

}  // namespace

}  // namespace tz4870
