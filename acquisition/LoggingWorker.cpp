#include "acquisition/LoggingWorker.h"

#include <system_error>
#include <thread>

#include "acquisition/HostClock.h"
#include "acquisition/WorkerFailure.h"

namespace tz4870 {

namespace {

// The queue to the log file never drops a sample: when the writer has fallen
// a whole queue behind, the worker waits for room, but gives up the moment
// the run is stopped, so that a stopper waiting for the worker is never kept
// waiting on the writer it is itself running on.
bool Enqueue(CaptureOwner& owner, std::int32_t code, std::int64_t stamp) {
    for (;;) {
        {
            std::lock_guard lock(captureMutex);
            if (owner.logWindow.Count() < owner.logWindow.Capacity()) {
                owner.logWindow.AddSample(code, stamp);
                return true;
            }
        }
        if (!owner.collecting) return false;
        owner.Sleep(std::chrono::milliseconds(1));
    }
}

}  // namespace

void LoggingWorker::Start(CaptureOwner& owner, std::int32_t pointCount, std::int32_t samplePeriodMs) {
    try {
        std::thread(&LoggingWorker::Run, std::ref(owner), pointCount, samplePeriodMs).detach();
    } catch (const std::system_error&) {
        owner.collecting = false;
        owner.workerRunning = false;
        throw;
    }
}

int LoggingWorker::Run(CaptureOwner& owner, std::int32_t pointCount, std::int32_t samplePeriodMs) {
    return RunStamped<HostStamp>(owner, pointCount, samplePeriodMs);
}

template <typename Stamp>
int LoggingWorker::RunStamped(CaptureOwner& owner, std::int32_t pointCount, std::int32_t samplePeriodMs) {
    if (owner.collecting && !owner.dataCapture) {
        FailWorker(owner, WorkerError::Worker::Logging, WorkerError::Fault::Reset);
    } else if (owner.collecting) {
        try {
            owner.dataCapture->Reset();
            // A command sent ahead is converted when it arrives, not when the
            // period says, so only back-to-back logging may read ahead.
            owner.dataCapture->SetReadAhead(samplePeriodMs == 0 ? owner.readAhead.load() : 1);
            for (std::int32_t i = 0; i < pointCount && owner.collecting; ++i) {
                const std::int32_t code = owner.dataCapture->ReadSample(pointCount - i);
                if (!Enqueue(owner, code, Stamp::Now())) break;
                // The period is the pause between one reply and the next
                // command, so the real spacing adds one round trip. A period
                // of 0 logs back to back: each read already waits on the
                // controller, and yielding as well would only slow the
                // fastest runs several times over.
                if (samplePeriodMs > 0) owner.Sleep(std::chrono::milliseconds(samplePeriodMs));
            }
            // A cancelled run may leave commands sent ahead still answering.
            owner.dataCapture->DiscardReadAhead();
        } catch (...) {
            FailWorker(owner, WorkerError::Worker::Logging, FaultOf(std::current_exception()));
        }
    }
    owner.workerRunning = false;
    return 0;
}

template int LoggingWorker::RunStamped<HostStamp>(CaptureOwner& owner, std::int32_t pointCount,
                                                  std::int32_t samplePeriodMs);
template int LoggingWorker::RunStamped<NoStamp>(CaptureOwner& owner, std::int32_t pointCount,
                                                std::int32_t samplePeriodMs);

}  // namespace tz4870
