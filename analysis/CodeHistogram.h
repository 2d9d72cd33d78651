#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tz4870 {

// How many times each code occurred, from the lowest code hit to the
// highest; codes arrive in blocks, so a record of any length takes only the
// histogram's memory.
class CodeHistogram {
  public:
    // Twice the codes of the widest converter: more is not a converter's record.
    static constexpr std::int64_t kMostCodes = std::int64_t{1} << 21;

    // Throws std::invalid_argument when the codes would span more than kMostCodes.
    void Add(std::span<const std::int32_t> codes);

    std::int64_t Samples() const { return samples; }
    bool Empty() const { return samples == 0; }
    std::int32_t Lowest() const { return lowest; }
    std::int32_t Highest() const { return lowest + static_cast<std::int32_t>(hits.size()) - 1; }
    std::int64_t Hits(std::int32_t code) const;

  private:
    std::int32_t lowest = 0;
    std::vector<std::int64_t> hits;
    std::int64_t samples = 0;
};

}  // namespace tz4870
