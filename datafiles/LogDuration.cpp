#include "datafiles/LogDuration.h"

#include <algorithm>

namespace tz4870 {

LogDuration LogDuration::OfPoints(std::int32_t pointCount, std::int32_t samplePeriodMs) {
    // 5000000 points of 1000 ms overflow 32 bits; formed wider, the hours
    // stay right instead of turning negative.
    const std::int64_t t = std::int64_t{pointCount} * samplePeriodMs;
    return {static_cast<std::int32_t>(t / 3600000), static_cast<std::int32_t>((t / 60000) % 60),
            static_cast<std::int32_t>((t / 1000) % 60)};
}

std::optional<std::int32_t> LogDuration::Points(std::int32_t samplePeriodMs) const {
    if (samplePeriodMs < 1) return std::nullopt;
    const std::int64_t milliseconds = ((std::int64_t{hours} * 60 + minutes) * 60 + seconds) * 1000;
    return static_cast<std::int32_t>(std::min<std::int64_t>(milliseconds / samplePeriodMs, INT32_MAX));
}

}  // namespace tz4870
