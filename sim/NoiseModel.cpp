/*
 * Computes the simulated input voltage at a given time and turns it into a converter code.
 * NextCode calls NextVolts, which adds drift, mains pickup and one noise draw to the clean
 * waveform from Source. Each call moves the generators on, so the codes depend on the order and
 * number of calls as well as on the times.
 */
#include "sim/NoiseModel.h"

#include <cmath>
#include <numbers>

#include "sim/SimulationConfig.h"

namespace tz4870 {

NoiseModel::NoiseModel(const SimulationConfig& config)
    : signal(config.signal),
      transfer(config.transfer),
      volts(config.volts),
      noiseVolts(config.noiseMicrovolts * 1e-6),
      driftVoltsPerSecond(config.driftMicrovoltsPerSecond * 1e-6),
      mainsVolts(config.mainsMicrovolts * 1e-6),
      generator(config.seed),
      // Its own stream, so that jitter leaves the noise of every sample as it was.
      jitterGenerator(config.seed ^ 0x9E3779B97F4A7C15ull) {}

double NoiseModel::NextGaussian(std::mt19937_64& source, bool& haveSpare, double& spare) {
    if (haveSpare) {
        haveSpare = false;
        return spare;
    }
    // The top 53 bits of the draw plus a half can't be zero, so the logarithm below stays finite.
    const auto uniform = [&source] { return (static_cast<double>(source() >> 11) + 0.5) * 0x1.0p-53; };
    const double radius = std::sqrt(-2.0 * std::log(uniform()));
    const double angle = 2.0 * std::numbers::pi * uniform();
    // Two uniform draws yield two Gaussians; the second waits for the next call, so each stream
    // needs its own spare.
    spare = radius * std::sin(angle);
    haveSpare = true;
    return radius * std::cos(angle);
}

double NoiseModel::Source(double seconds) const {
    using Shape = SimulationSignal::Shape;
    if (signal.shape == Shape::Dc) return volts;
    const double angle = 2.0 * std::numbers::pi * signal.hz * seconds;
    // The triangle through the sine's zero rising, so both start alike.
    const double wave =
        signal.shape == Shape::Sine ? std::sin(angle) : 2.0 / std::numbers::pi * std::asin(std::sin(angle));
    double value = signal.offsetVolts.value_or(volts) + signal.amplitudeVolts * wave;
    for (const auto& harmonic : signal.harmonics) {
        // The level is an amplitude ratio: -60 dBc gives 10^-3, a thousandth of the fundamental.
        value +=
            signal.amplitudeVolts * std::pow(10.0, harmonic.dbc / 20.0) * std::sin(harmonic.order * angle);
    }
    return value;
}

double NoiseModel::NextVolts(double seconds) {
    if (signal.jitterMicroseconds > 0) {
        // The shifted time also applies to the drift and mains terms, as the whole input is
        // sampled at that moment.
        seconds +=
            signal.jitterMicroseconds * 1e-6 * NextGaussian(jitterGenerator, haveJitterSpare, jitterSpare);
    }
    return Source(seconds) + driftVoltsPerSecond * seconds +
           mainsVolts * std::sin(2.0 * std::numbers::pi * 50.0 * seconds) +
           noiseVolts * NextGaussian(generator, haveSpare, spare);
}

std::int32_t NoiseModel::NextCode(double seconds, const BoardCoding& coding) {
    const double input = NextVolts(seconds);
    if (transfer.Ideal()) return BoardCatalogue::Quantise(input, coding);
    // The first call's coding is built in, so later calls must pass the same one.
    if (!converter) converter.emplace(transfer, coding);
    return converter->Quantise(input);
}

}  // namespace tz4870
