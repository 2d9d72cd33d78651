/*
 * Puts into one line of text how far apart the first samples of several boards lie, or gives an
 * empty string when fewer than two have a stamp.
 */
#include "tools/cli/StartSpread.h"

#include <algorithm>
#include <cstdio>

namespace tz4870 {

std::string StartSpreadText(const std::vector<std::optional<std::int64_t>>& firstStampsNs) {
    std::vector<std::int64_t> stamps;
    for (const auto& stamp : firstStampsNs) {
        if (stamp) stamps.push_back(*stamp);
    }
    if (stamps.size() < 2) return "";
    // Stamps of 1000000 and 3500000 ns give 2.50 ms.
    const auto [earliest, latest] = std::minmax_element(stamps.begin(), stamps.end());
    char text[96];
    std::snprintf(text, sizeof text, "First samples of the %zu boards within %.2f ms of each other",
                  stamps.size(), static_cast<double>(*latest - *earliest) / 1e6);
    return text;
}

}  // namespace tz4870
