#pragma once

#include "acquisition/CaptureOwner.h"

namespace tz4870 {

// Reads samples as fast as the controller answers and adds each, stamped
// with the host's time of its arrival, to the owner's displayWindow until
// `collecting` is cleared.
class CollectionWorker {
  public:
    // Starts Run on a detached thread. The caller has set `collecting` and
    // `workerRunning` and made sure a link exists. If no thread can be
    // started, clears both flags again and rethrows std::system_error.
    static void Start(CaptureOwner& owner);

    // The thread procedure; returns 0. Clears `workerRunning` as its last act.
    static int Run(CaptureOwner& owner);
    // Run with the stamp of each code taken by Stamp::Now() (HostClock.h);
    // Run is RunStamped<HostStamp>, and NoStamp is there only to measure.
    template <typename Stamp>
    static int RunStamped(CaptureOwner& owner);
};

}  // namespace tz4870
