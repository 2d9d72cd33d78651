#pragma once

#include <cstdint>
#include <random>

#include "sim/BoardCatalogue.h"

namespace tz4870 {

struct SimulationConfig;

// The simulated input signal: a DC voltage with white Gaussian noise, slow
// drift and 50 Hz mains pickup. Each sample draws exactly one Gaussian from a
// seeded generator, so a test that builds the same model from the same
// configuration predicts every code the simulator serves.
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
    double NextGaussian();

    double volts;
    double noiseVolts;
    double driftVoltsPerSecond;
    double mainsVolts;
    std::mt19937_64 generator;
    bool haveSpare = false;
    double spare = 0.0;
};

}  // namespace tz4870
