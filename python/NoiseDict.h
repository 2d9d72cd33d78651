#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <span>

namespace tz4870::python {

// What codes are read against: the sample period when the times are known,
// the resolution, the reference and the input span.
struct CodeScale {
    std::optional<double> periodMs;
    std::int32_t bits = 12;
    double refVoltage = 4.096;
    double span = 1.0;
};

// The noise analysis of `codes` as tz4870-cli analyze makes it (the shared
// analysis result, over at most the first kMostHeldCodes for the curves),
// as the dict its JSON printer's text reads as, each curve an (n, columns)
// float64 array taken over from the result without a copy.
pybind11::dict NoiseDict(std::span<const std::int32_t> codes, const CodeScale& scale);

// The most codes the spectrum and the Allan deviation are computed over, as
// the command holds them.
inline constexpr std::size_t kMostHeldCodes = std::size_t{1} << 25;

}  // namespace tz4870::python
