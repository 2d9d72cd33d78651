#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "analysis/CodeHistory.h"
#include "analysis/CodeRing.h"

namespace tz4870 {

// The history of a run read back from the record it streams from (an HDF5
// record reads any code by position), so that nothing of the run's length
// is copied, to memory or to a temporary file: the last `heldCodes` codes in
// a ring, older ones read from the record in aligned pages of kPageCodes
// (its chunks), the last kPages of them kept: enough for the Allan
// deviation's few cursors moving forward side by side.
class RecordCodeHistory : public CodeHistory {
  public:
    using ReadAt = std::function<void(std::int64_t first, std::span<std::int32_t> out)>;
    static constexpr std::size_t kDefaultHeldCodes = std::size_t{1} << 17;
    static constexpr std::size_t kPageCodes = 65536;
    static constexpr std::size_t kPages = 32;  // 8 MB

    explicit RecordCodeHistory(ReadAt readAt, std::size_t heldCodes = kDefaultHeldCodes);

    void Keep(std::span<const std::int32_t> codes) override;
    std::span<const std::int32_t> Read(std::int64_t first, std::size_t count) override;

  private:
    struct Page {
        std::int64_t number = -1;
        std::uint64_t used = 0;
        std::vector<std::int32_t> codes;
    };
    const Page& PageOf(std::int64_t number);

    ReadAt readAt;
    CodeRing recent;
    std::uint64_t clock = 0;
    std::vector<Page> pages;
    std::vector<std::int32_t> readBuffer;
};

}  // namespace tz4870
