#pragma once

#include <chrono>
#include <cstdint>

namespace tz4870 {

// The host's monotonic time in nanoseconds. Samples are stamped with it as
// their reply arrives: the wall clock may jump (NTP, the user), which would
// show as intervals the converter never had.
inline std::int64_t HostNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The stamp a worker takes beside each code, as a type so that the loop is
// compiled with it inline: the host's monotonic time, or, only to measure
// what taking it costs (bench/acquisition), none (SampleWindow::kNoStamp).
struct HostStamp {
    static std::int64_t Now() { return HostNowNs(); }
};
struct NoStamp {
    static constexpr std::int64_t Now() { return -1; }
};

}  // namespace tz4870
