/*
 * Tells simulated time either from the steady clock or from an atomic counter that moves only when
 * someone sleeps.
 */
#include "sim/SimClock.h"

#include <thread>

namespace tz4870 {

SimClock::SimClock(Mode mode) : mode(mode), start(std::chrono::steady_clock::now()) {}

std::int64_t SimClock::NowUs() const {
    if (mode == Mode::Virtual) return virtualNow.load();
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

void SimClock::SleepUntilUs(std::int64_t timeUs) {
    if (mode == Mode::Real) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(timeUs));
        return;
    }
    // Time only moves forward: a target already passed changes nothing, and a failed exchange
    // reloads now, so a later time set by another thread stands.
    std::int64_t now = virtualNow.load();
    while (now < timeUs && !virtualNow.compare_exchange_weak(now, timeUs)) {
    }
}

}  // namespace tz4870
