#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tz4870 {

// When each sample was taken: its own time in seconds (given as such, or
// as the host's stamps in nanoseconds, read from the first stamp without a
// copy of them), or uniformly one period apart from 0.
struct SampleTimes {
    std::span<const double> seconds;  // empty: none given in seconds
    double periodSeconds = 1.0;
    std::span<const std::int64_t> stampsNs = {};  // empty: none given as stamps

    bool Uniform() const { return seconds.empty() && stampsNs.empty(); }
    std::size_t Count() const { return seconds.empty() ? stampsNs.size() : seconds.size(); }
    double At(std::size_t index) const {
        if (!seconds.empty()) return seconds[index];
        if (!stampsNs.empty()) return static_cast<double>(stampsNs[index] - stampsNs.front()) * 1e-9;
        return static_cast<double>(index) * periodSeconds;
    }
};

}  // namespace tz4870
