/*
 * Keeps a ring of the latest codes beside a map of their counts, updating both on each push.
 */
#include "analysis/CodeCounts.h"

#include <algorithm>

namespace tz4870 {

void CodeCounts::SetCapacity(std::int32_t newCapacity) {
    capacity = std::max(newCapacity, 1);
    ring.assign(static_cast<std::size_t>(capacity), 0);
    Clear();
}

void CodeCounts::Clear() {
    oldest = 0;
    count = 0;
    codes.clear();
}

void CodeCounts::Push(std::int32_t code) {
    if (count == capacity) {
        const auto dropped = codes.find(ring[static_cast<std::size_t>(oldest)]);
        // Erasing at zero keeps only codes still in the ring: with capacity 3, pushing 7 onto 5,
        // 7, 7 removes 5.
        if (--dropped->second == 0) codes.erase(dropped);
        ring[static_cast<std::size_t>(oldest)] = code;
        oldest = (oldest + 1) % capacity;
    } else {
        ring[static_cast<std::size_t>((oldest + count) % capacity)] = code;
        ++count;
    }
    ++codes[code];
}

}  // namespace tz4870
