#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "session/CodeSink.h"
#include "session/SinkQueue.h"

namespace tz4870 {

// One attached sink: its queue and the thread that delivers the queue to
// it, started with the channel and joined by Finish (or the destructor).
//
// Thread rules: Push and Release from any thread (the producers, a
// stopper); Finish and the destructor from the thread that attached it.
class SinkChannel {
  public:
    SinkChannel(std::shared_ptr<CodeSink> sink, std::size_t capacityBytes, SinkQueue::Overflow overflow);
    ~SinkChannel();

    SinkChannel(const SinkChannel&) = delete;
    SinkChannel& operator=(const SinkChannel&) = delete;

    // False when the event was not queued (see SinkQueue::Push), or the sink
    // has given up.
    bool Push(SinkEvent event);
    void Release() { queue.Release(); }
    // Delivers what is queued, then ends the thread and joins it.
    void Finish();
    // Until everything pushed so far has been delivered (or dropped), or
    // `deadline`; true when it has.
    bool WaitUntilDelivered(std::chrono::steady_clock::time_point deadline) const;

    const std::shared_ptr<CodeSink>& Sink() const { return sink; }
    std::int64_t DroppedBatches() const { return queue.DroppedBatches(); }
    std::int64_t DroppedCodes() const { return queue.DroppedCodes(); }
    // Codes queued and not yet taken by the delivery thread.
    std::size_t QueuedCodes() const { return queue.QueuedCodes(); }
    // The sink has refused a batch (CodeSink::Take returned false) or
    // thrown.
    bool GaveUp() const { return gaveUp; }

  private:
    void Deliver();
    // False when the sink gives up.
    bool DeliverOne(const SinkEvent& event);

    std::shared_ptr<CodeSink> sink;
    SinkQueue queue;
    std::atomic<bool> gaveUp{false};
    mutable std::mutex mutex;
    mutable std::condition_variable progressed;
    std::int64_t pushed = 0;
    std::int64_t handled = 0;
    std::thread thread;
};

}  // namespace tz4870
