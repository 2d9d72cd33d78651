#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tz4870 {

// The codes of a run that have gone by, read back by their position: the
// Allan deviation's longer averaging times need codes half a run back.
class CodeHistory {
  public:
    virtual ~CodeHistory() = default;

    // The codes that follow those kept so far.
    virtual void Keep(std::span<const std::int32_t> codes) = 0;
    // `count` codes from position `first` on, all of them kept before; valid
    // until the next call.
    virtual std::span<const std::int32_t> Read(std::int64_t first, std::size_t count) = 0;
};

}  // namespace tz4870
