#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace tz4870 {

// One conversion result with the host's monotonic time of its reply, in
// nanoseconds (HostNowNs).
struct StampedCode {
    std::int32_t code;
    std::int64_t stampNs;
};

// The bounded hand-over from the logging worker to the log writer. It never
// drops a code while it has room: a producer that finds it full waits for
// room, and only a stop (Cancel) ends that wait, so a stop always wins. The
// producer closes it when it has read its last code (after a stop too); the
// consumer takes everything up to the close. One producer and one consumer;
// every call is thread-safe.
class CodeQueue {
  public:
    explicit CodeQueue(std::size_t capacity);

    // Queues a code, waiting while the queue is full. False, with the code
    // dropped, when the queue is full and has been cancelled.
    bool Push(std::int32_t code, std::int64_t stampNs);
    // The producer has queued its last code.
    void Close();
    // Ends the producer's waits for room at once, now and later.
    void Cancel();

    // Moves every queued code into `batch` (emptied first), waiting until
    // there is one or the queue is closed. False once it is closed and
    // empty: nothing more will come.
    bool TakeAll(std::vector<StampedCode>& batch);

    std::size_t Count() const;

  private:
    const std::size_t capacity;
    mutable std::mutex mutex;
    std::condition_variable room;
    std::condition_variable filled;
    std::deque<StampedCode> codes;
    bool closed = false;
    bool cancelled = false;
};

}  // namespace tz4870
