#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tz4870::python {

// What a converter's codes are read against: the sample period when the
// times are known, the resolution, the reference and the input span.
struct NoiseScale {
    std::optional<double> periodMs;
    std::int32_t bits = 12;
    double refVoltage = 4.096;
    double span = 1.0;
};

// The codes' noise figures, spectral density and Allan deviation as the one
// JSON object `tz4870-cli analyze --json` prints for a file of these codes:
// the same figures, the same keys and the same digits. The spectrum and the
// Allan deviation cover the first 2^25 codes, as the command's do.
std::string NoiseJson(std::span<const std::int32_t> codes, const NoiseScale& scale);

// The most codes the spectrum and the Allan deviation are computed over.
inline constexpr std::size_t kMostHeldCodes = std::size_t{1} << 25;

}  // namespace tz4870::python
