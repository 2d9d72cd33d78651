#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace tz4870 {

// The codes of a display window counted by value, kept as samples arrive:
// a push counts the new code and, once the window is full, uncounts the
// oldest one, as the sample window drops it. A histogram is then binned
// from the distinct codes (a few dozen for a quiet converter) rather than
// from every sample, and no copy of the window is needed for it.
class CodeCounts {
  public:
    // Empties the counts and makes room for `capacity` codes (at least 1).
    void SetCapacity(std::int32_t capacity);
    void Clear();
    void Push(std::int32_t code);

    std::int32_t Capacity() const { return capacity; }
    std::int32_t Count() const { return count; }
    // Every code held, ascending, with how many samples hold it.
    const std::map<std::int32_t, std::int32_t>& Codes() const { return codes; }

  private:
    std::int32_t capacity = 1;
    std::vector<std::int32_t> ring = std::vector<std::int32_t>(1);
    std::int32_t oldest = 0;
    std::int32_t count = 0;
    std::map<std::int32_t, std::int32_t> codes;
};

}  // namespace tz4870
