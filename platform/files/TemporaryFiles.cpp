/*
 * Paths sit in a static array whose slots go from free through filling to listed. Add claims a
 * slot by compare-exchange and lists it only once the path is copied. RemoveAllFromSignal
 * therefore passes over a slot still being filled.
 */
#include "platform/files/TemporaryFiles.h"

#include <limits.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

namespace tz4870 {

namespace {

// A fixed table: a signal handler may neither allocate nor lock.
constexpr std::size_t kSlots = 64;
enum State : int { kFree, kFilling, kListed };

struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX] = {};
};

std::array<Slot, kSlots>& Slots() {
    static std::array<Slot, kSlots> slots;
    return slots;
}

}  // namespace

int TemporaryFiles::Add(const std::string& path) {
    // An equal length is refused too: the terminating null needs the last byte.
    if (path.size() >= PATH_MAX) return -1;
    auto& slots = Slots();
    for (std::size_t i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (!slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        slots[i].state.store(kListed);
        return static_cast<int>(i);
    }
    return -1;
}

void TemporaryFiles::Remove(int slot) {
    // Takes the -1 of a failed Add as nothing to do.
    if (slot < 0 || static_cast<std::size_t>(slot) >= kSlots) return;
    Slots()[static_cast<std::size_t>(slot)].state.store(kFree);
}

void TemporaryFiles::RemoveAllFromSignal() {
    for (Slot& slot : Slots()) {
        if (slot.state.load() == kListed) ::unlink(slot.path);
    }
}

}  // namespace tz4870
