#include "session/SinkChannel.h"

#include <deque>

namespace tz4870 {

SinkChannel::SinkChannel(std::shared_ptr<CodeSink> codeSink, std::size_t capacityBytes,
                         SinkQueue::Overflow overflow)
    : sink(std::move(codeSink)), queue(capacityBytes, overflow), thread(&SinkChannel::Deliver, this) {}

SinkChannel::~SinkChannel() {
    Finish();
}

bool SinkChannel::Push(SinkEvent event) {
    if (gaveUp) return false;
    // Counted first: the delivery thread may be done with it before Push returns.
    {
        std::lock_guard guard(mutex);
        ++pushed;
    }
    if (queue.Push(std::move(event))) return true;
    {
        std::lock_guard guard(mutex);
        --pushed;
    }
    progressed.notify_all();
    return false;
}

bool SinkChannel::WaitUntilDelivered(std::chrono::steady_clock::time_point deadline) const {
    std::unique_lock guard(mutex);
    return progressed.wait_until(guard, deadline,
                                 [this] { return gaveUp || handled + queue.DroppedBatches() >= pushed; });
}

void SinkChannel::Finish() {
    queue.Close();
    if (thread.joinable()) thread.join();
}

void SinkChannel::Deliver() {
    std::deque<SinkEvent> events;
    while (queue.TakeAll(events)) {
        for (const SinkEvent& event : events) {
            if (gaveUp) break;
            bool goOn = true;
            try {
                goOn = DeliverOne(event);
            } catch (...) {
                // A sink's failure is its own: the run and the other sinks go on.
                goOn = false;
            }
            if (!goOn) {
                gaveUp = true;
                // Whoever waits for room in a queue nobody drains any more
                // would wait for good.
                queue.Release();
            }
            {
                std::lock_guard guard(mutex);
                ++handled;
            }
            progressed.notify_all();
        }
    }
}

bool SinkChannel::DeliverOne(const SinkEvent& event) {
    switch (event.kind) {
        case SinkEvent::Kind::Started:
            sink->RunStarted(*event.run);
            return true;
        case SinkEvent::Kind::Batch:
            return sink->Take(*event.batch);
        case SinkEvent::Kind::Ended:
            sink->RunEnded(*event.run, event.end);
            return true;
    }
    return true;
}

}  // namespace tz4870
