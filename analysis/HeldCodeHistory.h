#pragma once

#include "analysis/CodeHistory.h"

namespace tz4870 {

// A run in memory (a capture, the window's samples, a script's array) is
// its own history: nothing is copied.
class HeldCodeHistory : public CodeHistory {
  public:
    explicit HeldCodeHistory(std::span<const std::int32_t> run) : run(run) {}

    void Keep(std::span<const std::int32_t>) override {}
    std::span<const std::int32_t> Read(std::int64_t first, std::size_t count) override {
        return run.subspan(static_cast<std::size_t>(first), count);
    }

  private:
    std::span<const std::int32_t> run;
};

}  // namespace tz4870
