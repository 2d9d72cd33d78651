#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "acquisition/BatchOutlet.h"

namespace tz4870 {

// Gathers a worker's codes into batches for its outlet: a batch goes out
// once it spans kSpanNs of host time or holds kMostCodes codes, so whatever
// a receiver does once a batch (a write, a check of the file, a wake-up of
// its thread) happens about a hundred times a second at most at slow rates
// and once per 4 KB at fast ones, never once a code. 10 ms is well below
// what a viewer or a file would notice; at 1 ms the wake-ups alone cost a
// log a fifth more CPU than a capture of the same codes.
// One thread's; not thread-safe.
class CodeBatcher {
  public:
    static constexpr std::int64_t kSpanNs = 10'000'000;
    // 4 KB of codes.
    static constexpr std::size_t kMostCodes = 4096 / sizeof(std::int32_t);

    explicit CodeBatcher(BatchOutlet& outlet);

    // Adds a code and hands the batch over when it is due. `stampNs` below 0
    // (a run that takes no stamps) leaves only the size to decide.
    void Add(std::int32_t code, std::int64_t stampNs);
    // Hands over what is gathered: before a wait, and at the run's end.
    void Flush();

  private:
    BatchOutlet& outlet;
    std::vector<std::int32_t> codes;
    std::vector<std::int64_t> stamps;
};

}  // namespace tz4870
