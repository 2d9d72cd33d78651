/*
 * Ends a worker's run after an error and sorts the exception behind it into a fault.
 */
#include "acquisition/WorkerFailure.h"

#include "acquisition/Exceptions.h"

namespace tz4870 {

void FailWorker(CaptureOwner& owner, WorkerError::Worker worker, WorkerError::Fault fault) {
    owner.ClearCollecting();
    WorkerError error{worker, fault, "Collection Error",
                      fault == WorkerError::Fault::Reset
                          ? "There was an error reseting device at start of collection."
                          : "There was an error reading the data durring the collection."};
    owner.ReportWorkerError(error);
    owner.ReleaseLink();
}

WorkerError::Fault FaultOf(const std::exception_ptr& error) {
    try {
        // An exception_ptr does not expose its type, so the error is rethrown and the handlers
        // choose by type; the pointer must not be null.
        std::rethrow_exception(error);
    } catch (const ResetException&) {
        return WorkerError::Fault::Reset;
    } catch (...) {
        return WorkerError::Fault::ReadData;
    }
}

}  // namespace tz4870
