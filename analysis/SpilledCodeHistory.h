#pragma once

#include <filesystem>
#include <vector>

#include "analysis/CodeHistory.h"
#include "analysis/CodeRing.h"

namespace tz4870 {

// The history of a run read from a file, in memory that does not grow with
// the run: the last `heldCodes` codes in memory; once the run is longer, all
// of it also in a temporary file of 4 bytes a code in `directory` (empty:
// $TMPDIR, else /tmp; made without a name, or unlinked at once, so that
// nothing is left behind even by a crash), whose older codes are read back
// from there (from the page cache, as a rule, not resident memory).
//
// Throws RuleFailure (File) with the reason when the temporary file cannot
// be made, written or read.
class SpilledCodeHistory : public CodeHistory {
  public:
    static constexpr std::size_t kDefaultHeldCodes = std::size_t{1} << 17;

    explicit SpilledCodeHistory(std::size_t heldCodes = kDefaultHeldCodes,
                                std::filesystem::path directory = {});
    ~SpilledCodeHistory() override;
    SpilledCodeHistory(const SpilledCodeHistory&) = delete;
    SpilledCodeHistory& operator=(const SpilledCodeHistory&) = delete;

    void Keep(std::span<const std::int32_t> codes) override;
    std::span<const std::int32_t> Read(std::int64_t first, std::size_t count) override;

    bool Spilled() const { return spill >= 0; }

  private:
    void OpenSpill();
    void Append(std::span<const std::int32_t> codes);
    [[noreturn]] void Fail(const char* what, int error) const;

    CodeRing recent;
    std::filesystem::path directory;
    int spill = -1;
    std::vector<std::int32_t> readBuffer;
};

}  // namespace tz4870
