#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sim/NoiseModel.h"
#include "sim/SimulationConfig.h"

namespace tz4870 {

namespace {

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
    EXPECT_EQ(BoardCatalogue::Quantise(0.0002, coding), 1);
    EXPECT_EQ(BoardCatalogue::Quantise(0.0001, coding), 0);
    EXPECT_EQ(BoardCatalogue::Quantise(-0.0002, coding), -1);
}

}  // namespace

}  // namespace tz4870
