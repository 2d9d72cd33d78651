/*
 * Producers append events under one mutex, and the consumer swaps the whole deque out in one step,
 * so delivery runs without holding the lock. Waiting producers sleep on one condition, woken by a
 * take, a release or a close; the consumer sleeps on the other, woken by a push or a close. The
 * byte and code totals must change together with the deque under that mutex, since both waiting
 * and dropping decide by them.
 */
#include "session/SinkQueue.h"

#include <stdexcept>

namespace tz4870 {

SinkQueue::SinkQueue(std::size_t capacityBytes, Overflow overflow)
    : capacity(capacityBytes), overflow(overflow) {
    if (capacityBytes == 0) throw std::invalid_argument("a sink queue needs room");
}

std::size_t SinkQueue::BytesOf(const SinkEvent& event) {
    if (!event.batch) return 0;
    return event.batch->codes.size() * sizeof(std::int32_t) +
           event.batch->stampsNs.size() * sizeof(std::int64_t);
}

bool SinkQueue::Push(SinkEvent event) {
    const std::size_t size = BytesOf(event);
    {
        std::unique_lock guard(mutex);
        // An empty queue takes a batch of any size, or an oversized one could never pass.
        // Otherwise the sum decides: with a capacity of 100 and 80 bytes held, two codes with two
        // stamps (24 bytes) do not fit.
        const auto fits = [&] { return bytes == 0 || bytes + size <= capacity; };
        if (overflow == Overflow::Wait) {
            room.wait(guard, [&] { return closed || released || fits(); });
            // A release wakes the producer even when there is still no room; its event is then
            // refused, while one that fits is still queued.
            if (closed || !fits()) return false;
        } else {
            if (closed) return false;
            while (!fits() && DropOldestBatch()) {
            }
        }
        bytes += size;
        if (event.batch) queuedCodes += event.batch->codes.size();
        events.push_back(std::move(event));
    }
    filled.notify_one();
    return true;
}

bool SinkQueue::DropOldestBatch() {
    for (auto it = events.begin(); it != events.end(); ++it) {
        if (it->kind != SinkEvent::Kind::Batch) continue;
        bytes -= BytesOf(*it);
        queuedCodes -= it->batch->codes.size();
        ++droppedBatches;
        droppedCodes += static_cast<std::int64_t>(it->batch->codes.size());
        events.erase(it);
        return true;
    }
    return false;
}

void SinkQueue::Release() {
    {
        std::lock_guard guard(mutex);
        released = true;
    }
    room.notify_all();
}

void SinkQueue::Close() {
    {
        std::lock_guard guard(mutex);
        closed = true;
    }
    filled.notify_all();
    room.notify_all();
}

bool SinkQueue::TakeAll(std::deque<SinkEvent>& taken) {
    taken.clear();
    std::unique_lock guard(mutex);
    filled.wait(guard, [this] { return closed || !events.empty(); });
    taken.swap(events);
    bytes = 0;
    queuedCodes = 0;
    // A close with events left still reports true, so the consumer handles them and learns of the
    // end on its next call.
    const bool more = !closed || !taken.empty();
    guard.unlock();
    room.notify_all();
    return more;
}

std::int64_t SinkQueue::DroppedBatches() const {
    std::lock_guard guard(mutex);
    return droppedBatches;
}

std::int64_t SinkQueue::DroppedCodes() const {
    std::lock_guard guard(mutex);
    return droppedCodes;
}

std::size_t SinkQueue::QueuedCodes() const {
    std::lock_guard guard(mutex);
    return queuedCodes;
}

std::size_t SinkQueue::QueuedBytes() const {
    std::lock_guard guard(mutex);
    return bytes;
}

}  // namespace tz4870
