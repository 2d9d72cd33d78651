#pragma once

#include "acquisition/BatchOutlet.h"
#include "acquisition/CaptureOwner.h"

namespace tz4870 {

// Reads samples as fast as the controller answers and adds each, stamped
// with the host's time of its arrival, to the owner's displayWindow until
// `collecting` is cleared, and hands the same codes to `outlet` in batches
// (CodeBatcher), the last before it returns. Runs on the owner's worker thread
// (CaptureOwner::StartWorker).
class CollectionWorker {
  public:
    static void Run(CaptureOwner& owner, BatchOutlet& outlet);
    // Run with the stamp of each code taken by Stamp::Now() (HostClock.h);
    // Run is RunStamped<HostStamp>, and NoStamp is there only to measure.
    template <typename Stamp>
    static void RunStamped(CaptureOwner& owner, BatchOutlet& outlet);
};

}  // namespace tz4870
