#pragma once

#include <exception>

#include "acquisition/CaptureOwner.h"

namespace tz4870 {

// The reaction of a worker to a hardware error, in the order the owner relies
// on: stop the run, report, release the link. The worker ends after it.
void FailWorker(CaptureOwner& owner, WorkerError::Worker worker, WorkerError::Fault fault);

// Maps the error in flight (inside a catch block) to its fault: a failed reset
// is reported as such, anything else as a failed read.
WorkerError::Fault FaultOf(const std::exception_ptr& error);

}  // namespace tz4870
