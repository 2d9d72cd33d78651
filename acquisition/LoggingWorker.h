#pragma once

#include <cstdint>

#include "acquisition/BatchOutlet.h"
#include "acquisition/CaptureOwner.h"

namespace tz4870 {

// Reads `pointCount` samples, one per sample period, each stamped with the
// host's time of its arrival, and hands them to `outlet` in batches
// (CodeBatcher; each at once before a period's pause), the last before it
// returns (all read, stopped or failed). Runs on the
// owner's worker thread (CaptureOwner::StartWorker); the settings are taken
// when it starts, so that the logging dialog may be reopened during a run.
class LoggingWorker {
  public:
    static void Run(CaptureOwner& owner, BatchOutlet& outlet, std::int64_t pointCount,
                    std::int32_t samplePeriodMs);
    // Run with the stamp of each code taken by Stamp::Now() (HostClock.h);
    // Run is RunStamped<HostStamp>, and NoStamp is there only to measure.
    template <typename Stamp>
    static void RunStamped(CaptureOwner& owner, BatchOutlet& outlet, std::int64_t pointCount,
                           std::int32_t samplePeriodMs);
};

}  // namespace tz4870
