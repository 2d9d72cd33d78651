#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace tz4870 {

// The codes of an ideal 12-bit converter (0 to 4095) fed a sine around
// mid-scale at `cyclesPerSample`: rounded to the nearest code and clamped,
// so that an amplitude above 2048 overdrives both ends.
inline std::vector<std::int32_t> IdealSineCodes(std::size_t n, double amplitude, double cyclesPerSample) {
    std::vector<std::int32_t> codes(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double volts =
            2047.5 +
            amplitude * std::sin(2 * std::numbers::pi * cyclesPerSample * static_cast<double>(i) + 0.3);
        codes[i] = std::clamp(static_cast<std::int32_t>(std::lround(volts)), 0, 4095);
    }
    return codes;
}

}  // namespace tz4870
