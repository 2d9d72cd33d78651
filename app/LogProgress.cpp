/*
 * Estimates and words the time a logging run still needs, from plain counts and without state of
 * its own.
 */
#include "app/LogProgress.h"

#include <algorithm>
#include <cstdio>

namespace tz4870 {

std::chrono::milliseconds LogProgress::TimeLeft(std::int64_t written, std::int64_t total,
                                                std::chrono::milliseconds elapsed,
                                                std::int32_t samplePeriodMs) {
    // More points written than planned leaves 0, and a negative count is taken as none written.
    const std::int64_t remaining = std::max<std::int64_t>(0, total - std::max<std::int64_t>(0, written));
    if (remaining == 0) return std::chrono::milliseconds(0);
    if (written > 0 && elapsed.count() > 0) {
        // With 120 of 1000 points after 12000 ms, a point costs 100 ms, so the other 880 need
        // 88000 ms.
        const double perPoint = static_cast<double>(elapsed.count()) / static_cast<double>(written);
        return std::chrono::milliseconds(
            static_cast<std::int64_t>(perPoint * static_cast<double>(remaining)));
    }
    return std::chrono::milliseconds(remaining * std::max<std::int32_t>(0, samplePeriodMs));
}

std::string LogProgress::Text(std::int64_t written, std::int64_t total, std::chrono::milliseconds timeLeft) {
    // Adding 999 before dividing rounds up: 87001 ms gives 88 seconds, while 0 stays 0.
    const std::int64_t seconds = (std::max<std::int64_t>(0, timeLeft.count()) + 999) / 1000;
    char text[96];
    std::snprintf(text, sizeof text, "%lld of %lld points, %lld:%02lld:%02lld left",
                  static_cast<long long>(written), static_cast<long long>(total),
                  static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

}  // namespace tz4870
