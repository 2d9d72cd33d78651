#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "acquisition/CodeBatch.h"

namespace tz4870 {

// One item on its way to a sink: a run's start, a batch of it, its end.
struct SinkEvent {
    enum class Kind { Started, Batch, Ended };

    Kind kind = Kind::Batch;
    std::shared_ptr<const RunInfo> run;
    std::shared_ptr<const CodeBatch> batch;
    RunEnd end;
};

// The bounded hand-over from the workers to one sink, measured in the bytes
// of the codes and stamps it holds. An optional sink's queue never makes its
// producer wait: when full it drops its oldest batches (never a run's start
// or end) and counts them. The log writer's queue must not lose a code: its
// producer waits for room instead, until Release, which a stop calls first.
// Any number of producers, one consumer; every call is thread-safe.
class SinkQueue {
  public:
    enum class Overflow { DropOldest, Wait };

    SinkQueue(std::size_t capacityBytes, Overflow overflow);

    // Queues the event; a batch larger than the whole queue still goes into
    // an empty one. False, with the event dropped, when the queue is closed,
    // or a waiting queue has been released while full.
    bool Push(SinkEvent event);
    // Ends the producers' waits for room, now and later.
    void Release();
    // Nothing more will be pushed; the consumer takes the rest and ends.
    void Close();

    // Moves every queued event into `events` (emptied first), waiting until
    // there is one or the queue is closed. False once it is closed and empty.
    bool TakeAll(std::deque<SinkEvent>& events);

    std::int64_t DroppedBatches() const;
    std::int64_t DroppedCodes() const;
    std::size_t QueuedBytes() const;
    std::size_t QueuedCodes() const;

    static std::size_t BytesOf(const SinkEvent& event);

  private:
    bool DropOldestBatch();

    const std::size_t capacity;
    const Overflow overflow;
    mutable std::mutex mutex;
    std::condition_variable room;
    std::condition_variable filled;
    std::deque<SinkEvent> events;
    std::size_t bytes = 0;
    std::size_t queuedCodes = 0;
    bool closed = false;
    bool released = false;
    std::int64_t droppedBatches = 0;
    std::int64_t droppedCodes = 0;
};

}  // namespace tz4870
