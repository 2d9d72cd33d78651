#include "sim/NoiseModel.h"

#include <cmath>
#include <numbers>

#include "sim/SimulationConfig.h"

namespace tz4870 {

NoiseModel::NoiseModel(const SimulationConfig& config)
    : volts(config.volts),
      noiseVolts(config.noiseMicrovolts * 1e-6),
      driftVoltsPerSecond(config.driftMicrovoltsPerSecond * 1e-6),
      mainsVolts(config.mainsMicrovolts * 1e-6),
      generator(config.seed) {}

double NoiseModel::NextGaussian() {
    if (haveSpare) {
        haveSpare = false;
        return spare;
    }
    const auto uniform = [this] { return (static_cast<double>(generator() >> 11) + 0.5) * 0x1.0p-53; };
    const double radius = std::sqrt(-2.0 * std::log(uniform()));
    const double angle = 2.0 * std::numbers::pi * uniform();
    spare = radius * std::sin(angle);
    haveSpare = true;
    return radius * std::cos(angle);
}

double NoiseModel::NextVolts(double seconds) {
    return volts + driftVoltsPerSecond * seconds +
           mainsVolts * std::sin(2.0 * std::numbers::pi * 50.0 * seconds) + noiseVolts * NextGaussian();
}

std::int32_t NoiseModel::NextCode(double seconds, const BoardCoding& coding) {
    return BoardCatalogue::Quantise(NextVolts(seconds), coding);
}

}  // namespace tz4870
