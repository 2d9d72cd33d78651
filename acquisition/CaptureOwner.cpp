/*
 * Implements the default wait, the stop handshake and the link teardown shared by workers and
 * stoppers.
 */
#include "acquisition/CaptureOwner.h"

#include <thread>
#include <utility>

namespace tz4870 {

void CaptureOwner::Sleep(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

void CaptureOwner::StopWorker(std::chrono::milliseconds poll, bool cancelLog) {
    if (cancelLog) logging = false;
    collecting = false;
    while (workerRunning) Sleep(poll);
}

void CaptureOwner::ReleaseLink() {
    // Declared outside the lock's scope, so the link is destroyed only after linkMutex is
    // released.
    std::unique_ptr<DataCapture> link;
    {
        std::lock_guard lock(linkMutex);
        link = std::move(dataCapture);
    }
}

}  // namespace tz4870
