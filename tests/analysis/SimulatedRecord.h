#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/BoardCatalogue.h"
#include "sim/NoiseModel.h"
#include "sim/SimulationConfig.h"

namespace tz4870 {

// The codes the simulated controller serves for `configuration` when it
// takes a sample every 1/`rateHz` seconds from 0.
inline std::vector<std::int32_t> SimulatedCodes(const std::string& configuration, std::size_t n,
                                                double rateHz) {
    const SimulationConfig config = SimulationConfig::Parse(configuration);
    const BoardCoding coding = BoardCatalogue::CodingFor(config.part, config.BoardName());
    NoiseModel model(config);
    std::vector<std::int32_t> codes(n);
    for (std::size_t i = 0; i < n; ++i) codes[i] = model.NextCode(static_cast<double>(i) / rateHz, coding);
    return codes;
}

}  // namespace tz4870
