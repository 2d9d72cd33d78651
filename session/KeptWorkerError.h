#pragma once

#include <mutex>
#include <optional>

#include "session/CaptureSession.h"

namespace tz4870 {

// For a run nobody watches (the command line): the first worker error is kept
// until the run is over, when it decides the exit status.
class KeptWorkerError : public WorkerErrorSink {
  public:
    void OnWorkerError(const WorkerError& error) noexcept override {
        std::lock_guard lock(mutex);
        if (!first) first = error;
    }
    std::optional<WorkerError> Error() const {
        std::lock_guard lock(mutex);
        return first;
    }

  private:
    mutable std::mutex mutex;
    std::optional<WorkerError> first;
};

}  // namespace tz4870
