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

}  // namespace tz4870
