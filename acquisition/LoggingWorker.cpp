#include "acquisition/LoggingWorker.h"

#include "acquisition/HostClock.h"
#include "acquisition/StartGatePass.h"
#include "acquisition/WorkerFailure.h"

namespace tz4870 {

namespace {

template <typename Stamp>
void ReadPoints(CaptureOwner& owner, CodeQueue& queue, std::int32_t pointCount, std::int32_t samplePeriodMs) {
    StartGatePass gate(owner);
    if (!owner.collecting) return;
    if (!owner.dataCapture) {
        FailWorker(owner, WorkerError::Worker::Logging, WorkerError::Fault::Reset);
        return;
    }
    try {
        owner.dataCapture->Reset();
        gate.Arrive();
        // A command sent ahead is converted when it arrives, not when the
        // period says, so only back-to-back logging may read ahead.
        owner.dataCapture->SetReadAhead(samplePeriodMs == 0 ? owner.readAhead.load() : 1);
        for (std::int32_t i = 0; i < pointCount && owner.collecting; ++i) {
            const std::int32_t code = owner.dataCapture->ReadSample(pointCount - i);
            // A full queue holds the worker until the writer makes room; a
            // stop cancels the queue, so it never holds a stopper.
            if (!queue.Push(code, Stamp::Now())) break;
            // The period is the pause between one reply and the next
            // command, so the real spacing adds one round trip. A period
            // of 0 logs back to back: each read already waits on the
            // controller, and yielding as well would only slow the
            // fastest runs several times over.
            if (samplePeriodMs > 0 && !owner.PauseUnlessStopped(std::chrono::milliseconds(samplePeriodMs)))
                break;
        }
        // A cancelled run may leave commands sent ahead still answering.
        owner.dataCapture->DiscardReadAhead();
    } catch (...) {
        FailWorker(owner, WorkerError::Worker::Logging, FaultOf(std::current_exception()));
    }
}

}  // namespace

void LoggingWorker::Run(CaptureOwner& owner, CodeQueue& queue, std::int32_t pointCount,
                        std::int32_t samplePeriodMs) {
    RunStamped<HostStamp>(owner, queue, pointCount, samplePeriodMs);
}

template <typename Stamp>
void LoggingWorker::RunStamped(CaptureOwner& owner, CodeQueue& queue, std::int32_t pointCount,
                               std::int32_t samplePeriodMs) {
    ReadPoints<Stamp>(owner, queue, pointCount, samplePeriodMs);
    // Last: the writer ends the file once it has taken what was queued.
    queue.Close();
}

template void LoggingWorker::RunStamped<HostStamp>(CaptureOwner& owner, CodeQueue& queue,
                                                   std::int32_t pointCount, std::int32_t samplePeriodMs);
template void LoggingWorker::RunStamped<NoStamp>(CaptureOwner& owner, CodeQueue& queue,
                                                 std::int32_t pointCount, std::int32_t samplePeriodMs);

}  // namespace tz4870
