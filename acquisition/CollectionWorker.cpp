#include "acquisition/CollectionWorker.h"

#include <thread>

#include "acquisition/CodeBatcher.h"
#include "acquisition/Exceptions.h"
#include "acquisition/HostClock.h"
#include "acquisition/StartGatePass.h"
#include "acquisition/WorkerFailure.h"

namespace tz4870 {

void CollectionWorker::Run(CaptureOwner& owner, BatchOutlet& outlet) {
    RunStamped<HostStamp>(owner, outlet);
}

template <typename Stamp>
void CollectionWorker::RunStamped(CaptureOwner& owner, BatchOutlet& outlet) {
    StartGatePass gate(owner);
    if (!owner.Collecting()) return;
    if (!owner.Link()) {
        FailWorker(owner, WorkerError::Worker::Collection, WorkerError::Fault::Reset);
        return;
    }
    CodeBatcher batcher(outlet);
    try {
        owner.Link()->Reset();
        gate.Arrive();
        owner.Link()->SetReadAhead(owner.ReadAhead());
        for (;;) {
            const std::int32_t code = owner.Link()->ReadSample();
            const std::int64_t stamp = Stamp::Now();
            if (!owner.AddWhileCollecting(code, stamp)) break;
            batcher.Add(code, stamp);
            std::this_thread::yield();
        }
        // The commands sent ahead of the pause are still answered; their
        // replies must not greet whoever uses the link next.
        owner.Link()->DiscardReadAhead();
    } catch (const StoppedException&) {
        // Stopped during the reset: nothing was read, nothing went wrong.
    } catch (...) {
        FailWorker(owner, WorkerError::Worker::Collection, FaultOf(std::current_exception()));
    }
    batcher.Flush();
}

template void CollectionWorker::RunStamped<HostStamp>(CaptureOwner& owner, BatchOutlet& outlet);
template void CollectionWorker::RunStamped<NoStamp>(CaptureOwner& owner, BatchOutlet& outlet);

}  // namespace tz4870
