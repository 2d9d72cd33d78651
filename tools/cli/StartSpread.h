#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tz4870 {

// What a command reading several boards says of how together they started:
// "First samples of the 3 boards within 1.24 ms of each other", from each
// board's first sample's host time (nothing for a board that read none).
// Empty below two boards with a first sample.
std::string StartSpreadText(const std::vector<std::optional<std::int64_t>>& firstStampsNs);

}  // namespace tz4870
