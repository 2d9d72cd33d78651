#pragma once

#include <cstdint>
#include <optional>
#include <random>

#include "sim/BoardCatalogue.h"
#include "sim/SimulationConfig.h"
#include "sim/TransferModel.h"

namespace tz4870 {

// The simulated input signal: a DC voltage, or a sine or triangle with
// harmonic distortion, with white Gaussian noise, slow drift and 50 Hz mains
// pickup, quantised by an ideal converter or one with a transfer model. Each
// sample draws exactly one Gaussian for the noise from a seeded generator
// (the sample-time jitter draws from a second one), so a test that builds
// the same model from the same configuration predicts every code the
// simulator serves.
class NoiseModel {
  public:
    explicit NoiseModel(const SimulationConfig& config);

    // The input at `seconds` after the controller started.
    double NextVolts(double seconds);
    std::int32_t NextCode(double seconds, const BoardCoding& coding);

  private:
    // Box-Muller on our own uniform draws: the standard library's normal
    // distribution differs between implementations, which would make the
    // simulated codes differ between platforms.
    static double NextGaussian(std::mt19937_64& source, bool& haveSpare, double& spare);
    double Source(double seconds) const;

    SimulationSignal signal;
    SimulationTransfer transfer;
    std::optional<TransferModel> converter;  // made on the first code
    double volts;
    double noiseVolts;
    double driftVoltsPerSecond;
    double mainsVolts;
    std::mt19937_64 generator;
    bool haveSpare = false;
    double spare = 0.0;
    std::mt19937_64 jitterGenerator;
    bool haveJitterSpare = false;
    double jitterSpare = 0.0;
};

}  // namespace tz4870
