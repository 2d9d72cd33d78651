#pragma once

#include <cstdint>
#include <vector>

namespace tz4870 {

// Where a worker hands its codes over, batch by batch (CodeBatcher): the
// session's sinks. Called on the worker's thread; an outlet never waits on
// an optional receiver, only on one that must not lose a code (the log
// writer) while it has no room, and a stop ends that wait.
class BatchOutlet {
  public:
    virtual ~BatchOutlet() = default;
    // Takes the codes (and their stamps) over, leaving the vectors empty.
    virtual void Deliver(std::vector<std::int32_t>& codes, std::vector<std::int64_t>& stampsNs) = 0;
};

}  // namespace tz4870
