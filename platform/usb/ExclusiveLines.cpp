#include "platform/usb/ExclusiveLines.h"

#include <sys/ioctl.h>

#include <atomic>

namespace tz4870 {

namespace {

// Each slot holds a descriptor plus one, 0 when free, so that the array
// starts free without a constructor running. Lock-free, so a signal handler
// may read the slots at any point of a Claim or Release on another thread.
std::atomic<int> recorded[ExclusiveLines::kMostRecorded];
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

void ExclusiveLines::Claim(int fd) {
    for (auto& slot : recorded) {
        int expected = 0;
        if (slot.compare_exchange_strong(expected, fd + 1)) break;
    }
    ::ioctl(fd, TIOCEXCL);
}

void ExclusiveLines::Release(int fd) {
    ::ioctl(fd, TIOCNXCL);
    for (auto& slot : recorded) {
        int expected = fd + 1;
        if (slot.compare_exchange_strong(expected, 0)) break;
    }
}

void ExclusiveLines::ReleaseAllFromSignal() {
    for (const auto& slot : recorded) {
        const int held = slot.load();
        if (held != 0) ::ioctl(held - 1, TIOCNXCL);
    }
}

}  // namespace tz4870
