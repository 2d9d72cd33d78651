#include "acquisition/CollectionWorker.h"

#include <system_error>
#include <thread>

#include "acquisition/HostClock.h"
#include "acquisition/WorkerFailure.h"

namespace tz4870 {

void CollectionWorker::Start(CaptureOwner& owner) {
    try {
        std::thread(&CollectionWorker::Run, std::ref(owner)).detach();
    } catch (const std::system_error&) {
        owner.collecting = false;
        owner.workerRunning = false;
        throw;
    }
}

int CollectionWorker::Run(CaptureOwner& owner) {
    return RunStamped<HostStamp>(owner);
}

template <typename Stamp>
int CollectionWorker::RunStamped(CaptureOwner& owner) {
    if (owner.collecting && !owner.dataCapture) {
        FailWorker(owner, WorkerError::Worker::Collection, WorkerError::Fault::Reset);
    } else if (owner.collecting) {
        try {
            owner.dataCapture->Reset();
            owner.dataCapture->SetReadAhead(owner.readAhead);
            for (;;) {
                const std::int32_t code = owner.dataCapture->ReadSample();
                const std::int64_t stamp = Stamp::Now();
                {
                    // Checking the flag under the mutex is what lets a stopper
                    // that cleared it and then took the mutex rely on no
                    // further sample arriving.
                    std::lock_guard lock(captureMutex);
                    if (!owner.collecting) break;
                    owner.displayWindow.AddSample(code, stamp);
                }
                std::this_thread::yield();
            }
            // The commands sent ahead of the pause are still answered; their
            // replies must not greet whoever uses the link next.
            owner.dataCapture->DiscardReadAhead();
        } catch (...) {
            FailWorker(owner, WorkerError::Worker::Collection, FaultOf(std::current_exception()));
        }
    }
    owner.workerRunning = false;
    return 0;
}

template int CollectionWorker::RunStamped<HostStamp>(CaptureOwner& owner);
template int CollectionWorker::RunStamped<NoStamp>(CaptureOwner& owner);

}  // namespace tz4870
