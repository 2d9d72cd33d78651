#include "platform/usb/LinkStop.h"

#include <algorithm>
#include <utility>

namespace tz4870 {

void LinkStop::Request() {
    {
        std::lock_guard guard(mutex);
        requested = true;
    }
    changed.notify_all();
}

void LinkStop::Clear() {
    std::lock_guard guard(mutex);
    requested = false;
}

bool LinkStop::Requested() const {
    std::lock_guard guard(mutex);
    return requested;
}

void LinkStop::SetPoll(std::function<bool()> check) {
    std::lock_guard guard(mutex);
    poll = std::move(check);
}

bool LinkStop::Polled() {
    std::function<bool()> check;
    {
        std::lock_guard guard(mutex);
        if (requested) return true;
        check = poll;
    }
    // Outside the lock: the poll may take a while (a script's interpreter).
    if (!check || !check()) return false;
    Request();
    return true;
}

bool LinkStop::WaitFor(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    for (;;) {
        if (Polled()) return false;
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) return true;
        std::unique_lock guard(mutex);
        bool hasPoll = static_cast<bool>(poll);
        const auto until = hasPoll ? std::min(end, now + kPollInterval) : end;
        if (changed.wait_until(guard, until, [this] { return requested; })) return false;
    }
}

}  // namespace tz4870
