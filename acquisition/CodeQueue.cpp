/*
 * Passes stamped codes between two threads through a bounded deque, with one condition variable
 * for room and one for arrivals. Cancel frees only a waiting producer; the consumer waits until a
 * code or Close arrives.
 */
#include "acquisition/CodeQueue.h"

#include <stdexcept>

namespace tz4870 {

CodeQueue::CodeQueue(std::size_t capacity) : capacity(capacity) {
    if (capacity == 0) throw std::invalid_argument("a code queue needs room for one code");
}

bool CodeQueue::Push(std::int32_t code, std::int64_t stampNs) {
    {
        std::unique_lock guard(mutex);
        room.wait(guard, [this] { return cancelled || codes.size() < capacity; });
        // Size alone decides: after Cancel a code is still queued while there is room.
        if (codes.size() >= capacity) return false;
        codes.push_back({code, stampNs});
    }
    filled.notify_one();
    return true;
}

void CodeQueue::Close() {
    {
        std::lock_guard guard(mutex);
        closed = true;
    }
    filled.notify_all();
}

void CodeQueue::Cancel() {
    {
        std::lock_guard guard(mutex);
        cancelled = true;
    }
    room.notify_all();
}

bool CodeQueue::TakeAll(std::vector<StampedCode>& batch) {
    batch.clear();
    std::unique_lock guard(mutex);
    filled.wait(guard, [this] { return closed || !codes.empty(); });
    batch.assign(codes.begin(), codes.end());
    codes.clear();
    // Closed with 3 codes queued, this call returns true with those 3 and the next returns false
    // with an empty batch.
    const bool more = !closed || !batch.empty();
    guard.unlock();
    room.notify_one();
    return more;
}

std::size_t CodeQueue::Count() const {
    std::lock_guard guard(mutex);
    return codes.size();
}

}  // namespace tz4870
