#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace tz4870 {

// Time as the simulated controller sees it, in microseconds since the clock
// was made. Virtual: nothing waits, a sleep moves the clock on, so tests run
// protocol time-outs of seconds in no time. Real: a sleep really sleeps, so
// the program sees a controller with realistic pace and no busy loop.
class SimClock {
  public:
    enum class Mode { Virtual, Real };

    explicit SimClock(Mode mode);

    Mode GetMode() const { return mode; }
    std::int64_t NowUs() const;
    void SleepUntilUs(std::int64_t timeUs);
    void SleepForUs(std::int64_t durationUs) { SleepUntilUs(NowUs() + durationUs); }

  private:
    Mode mode;
    std::chrono::steady_clock::time_point start;
    std::atomic<std::int64_t> virtualNow{0};
};

}  // namespace tz4870
