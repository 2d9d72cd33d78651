/*
 * Passes work to a single thread through a slot that holds one request, and sends each result back
 * as a queued call on the receiver's thread. One mutex guards the slot, the flags and the count
 * that Busy reads.
 */
#include "ui/BackgroundAnalysis.h"

#include <utility>

namespace tz4870 {

BackgroundAnalysis::BackgroundAnalysis(QObject& receiver) : receiver(receiver) {}

BackgroundAnalysis::~BackgroundAnalysis() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
        waiting.reset();
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
}

void BackgroundAnalysis::Submit(Work work) {
    {
        std::lock_guard lock(mutex);
        waiting = std::move(work);
    }
    // Started on the first request: a panel never opened costs no thread.
    if (!thread.joinable()) thread = std::thread([this] { Run(); });
    wake.notify_one();
}

bool BackgroundAnalysis::Busy() const {
    std::lock_guard lock(mutex);
    return running || waiting.has_value() || unshown > 0;
}

void BackgroundAnalysis::Run() {
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || waiting.has_value(); });
        if (stopping) return;
        Work work = std::move(*waiting);
        waiting.reset();
        running = true;
        lock.unlock();
        // Runs unlocked, so that Submit and Busy do not wait for an analysis to end.
        Show show = work();
        lock.lock();
        running = false;
        if (stopping) return;
        // Counted under the same lock that cleared `running`, so Busy cannot report idle between
        // the two.
        ++unshown;
        QMetaObject::invokeMethod(
            &receiver,
            [this, show = std::move(show)] {
                {
                    std::lock_guard shown(mutex);
                    --unshown;
                }
                // Called after the lock is released: the mutex is not recursive, and the step may
                // call Submit or Busy.
                show();
            },
            Qt::QueuedConnection);
    }
}

}  // namespace tz4870
