#pragma once

#include <cstdint>

#include "acquisition/CaptureOwner.h"

namespace tz4870 {

// Reads `pointCount` samples, one per sample period, each stamped with the
// host's time of its arrival, into the owner's logWindow, which the log
// writer drains. The settings are taken when the
// worker starts, so that the logging dialog may be reopened during a run.
class LoggingWorker {
  public:
    // As CollectionWorker::Start (the caller has also set `logging`).
    static void Start(CaptureOwner& owner, std::int32_t pointCount, std::int32_t samplePeriodMs);

    // The thread procedure; returns 0. Clears `workerRunning` as its last act.
    static int Run(CaptureOwner& owner, std::int32_t pointCount, std::int32_t samplePeriodMs);
    // Run with the stamp of each code taken by Stamp::Now() (HostClock.h);
    // Run is RunStamped<HostStamp>, and NoStamp is there only to measure.
    template <typename Stamp>
    static int RunStamped(CaptureOwner& owner, std::int32_t pointCount, std::int32_t samplePeriodMs);
};

}  // namespace tz4870
