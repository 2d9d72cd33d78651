#include "acquisition/LoggingWorker.h"

#include "acquisition/CodeBatcher.h"
#include "acquisition/Exceptions.h"
#include "acquisition/HostClock.h"
#include "acquisition/StartGatePass.h"
#include "acquisition/WorkerFailure.h"

namespace tz4870 {

namespace {

template <typename Stamp>
void ReadPoints(CaptureOwner& owner, CodeBatcher& batcher, std::int64_t pointCount,
                std::int32_t samplePeriodMs) {
    StartGatePass gate(owner);
    if (!owner.Collecting()) return;
    if (!owner.Link()) {
        FailWorker(owner, WorkerError::Worker::Logging, WorkerError::Fault::Reset);
        return;
    }
    try {
        owner.Link()->Reset();
        gate.Arrive();
        // A command sent ahead is converted when it arrives, not when the
        // period says, so only back-to-back logging may read ahead.
        owner.Link()->SetReadAhead(samplePeriodMs == 0 ? owner.ReadAhead() : 1);
        for (std::int64_t i = 0; i < pointCount && owner.Collecting(); ++i) {
            const std::int32_t code = owner.Link()->ReadSample(pointCount - i);
            // A full log queue holds the worker until the writer makes
            // room; a stop releases the queue, so it never holds a stopper.
            batcher.Add(code, Stamp::Now());
            // The period is the pause between one reply and the next
            // command, so the real spacing adds one round trip. A period
            // of 0 logs back to back: each read already waits on the
            // controller, and yielding as well would only slow the
            // fastest runs several times over.
            if (samplePeriodMs > 0) {
                // A code read before a pause goes out at once, not a period late.
                batcher.Flush();
                if (!owner.PauseUnlessStopped(std::chrono::milliseconds(samplePeriodMs))) break;
            }
        }
        // A cancelled run may leave commands sent ahead still answering.
        owner.Link()->DiscardReadAhead();
    } catch (const StoppedException&) {
        // Stopped during the reset: nothing was read, nothing went wrong.
    } catch (...) {
        FailWorker(owner, WorkerError::Worker::Logging, FaultOf(std::current_exception()));
    }
}

}  // namespace

void LoggingWorker::Run(CaptureOwner& owner, BatchOutlet& outlet, std::int64_t pointCount,
                        std::int32_t samplePeriodMs) {
    RunStamped<HostStamp>(owner, outlet, pointCount, samplePeriodMs);
}

template <typename Stamp>
void LoggingWorker::RunStamped(CaptureOwner& owner, BatchOutlet& outlet, std::int64_t pointCount,
                               std::int32_t samplePeriodMs) {
    CodeBatcher batcher(outlet);
    ReadPoints<Stamp>(owner, batcher, pointCount, samplePeriodMs);
    batcher.Flush();
}

template void LoggingWorker::RunStamped<HostStamp>(CaptureOwner& owner, BatchOutlet& outlet,
                                                   std::int64_t pointCount, std::int32_t samplePeriodMs);
template void LoggingWorker::RunStamped<NoStamp>(CaptureOwner& owner, BatchOutlet& outlet,
                                                 std::int64_t pointCount, std::int32_t samplePeriodMs);

}  // namespace tz4870
