#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace tz4870 {

// The progress of a logging run as the main window shows it beside the
// status line: points written of the points the run records, and the time
// left.
class LogProgress {
  public:
    // Until a point has arrived only the sample period is known; afterwards
    // the pace measured so far, which includes the controller's round trip,
    // predicts the rest better.
    static std::chrono::milliseconds TimeLeft(std::int64_t written, std::int64_t total,
                                              std::chrono::milliseconds elapsed, std::int32_t samplePeriodMs);
    // "120 of 1000 points, 0:01:28 left"; the time is rounded up to whole
    // seconds so that it reads 0:00:00 only when nothing is left.
    static std::string Text(std::int64_t written, std::int64_t total, std::chrono::milliseconds timeLeft);
};

}  // namespace tz4870
