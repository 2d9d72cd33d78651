/*
 * Counts codes in a dense vector whose index 0 stands for the lowest code met, so a lookup is a
 * subtraction. Add first widens the vector to cover a block, then counts it; Hits answers 0
 * outside that range.
 */
#include "analysis/CodeHistogram.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tz4870 {

void CodeHistogram::Add(std::span<const std::int32_t> codes) {
    if (codes.empty()) return;
    const auto [low, high] = std::minmax_element(codes.begin(), codes.end());
    const std::int64_t from = hits.empty() ? *low : std::min<std::int64_t>(lowest, *low);
    const std::int64_t to = hits.empty() ? *high : std::max<std::int64_t>(Highest(), *high);
    // Tested in 64 bits before a member changes, so a refused block leaves the counts as they
    // were; 0 to 2097151 still passes.
    if (to - from >= kMostCodes) {
        throw std::invalid_argument("the codes run from " + std::to_string(from) + " to " +
                                    std::to_string(to) + ", more than a converter of up to 21 bits gives");
    }
    if (hits.empty()) {
        lowest = *low;
        hits.assign(static_cast<std::size_t>(static_cast<std::int64_t>(*high) - *low + 1), 0);
    } else if (*low < lowest || *high > Highest()) {
        const std::int32_t newLowest = std::min(lowest, *low);
        const std::int32_t newHighest = std::max(Highest(), *high);
        std::vector<std::int64_t> grown(
            static_cast<std::size_t>(static_cast<std::int64_t>(newHighest) - newLowest + 1), 0);
        // With lowest 100 and newLowest 97, the old first count moves to index 3.
        std::copy(hits.begin(), hits.end(), grown.begin() + (lowest - newLowest));
        hits.swap(grown);
        lowest = newLowest;
    }
    for (const std::int32_t code : codes) ++hits[static_cast<std::size_t>(code - lowest)];
    samples += static_cast<std::int64_t>(codes.size());
}

std::int64_t CodeHistogram::Hits(std::int32_t code) const {
    if (hits.empty() || code < lowest || code > Highest()) return 0;
    return hits[static_cast<std::size_t>(code - lowest)];
}

}  // namespace tz4870
