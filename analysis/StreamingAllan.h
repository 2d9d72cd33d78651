#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/AllanDeviation.h"
#include "analysis/CodeHistory.h"

namespace tz4870 {

// OverlappingAllanDeviation of a run of codes fed block by block, in memory
// that does not grow with the run: every octave m takes its difference
// sum(y[j+m .. j+2m)) - sum(y[j .. j+m)) at each start j as soon as the last
// code of it arrives, from the running sum of the codes and the running sums
// m and 2m codes back, which `history` gives the codes for. The lags are the
// powers of two, so each is read once per block for the two octaves that
// share it. The differences are whole numbers, and their squares are summed
// in long double in the order of j, as in memory, so each point is the same
// to the last bit whatever the blocks. The run's length is not known until
// its end, so every octave up to half the codes so far is taken; Points
// leaves out those above a quarter of the run.
class StreamingAllan {
  public:
    static constexpr std::size_t kBlockCodes = 16384;

    // `history` is kept up to date here: it is handed every code added.
    StreamingAllan(double sampleRateHz, CodeHistory& history, std::size_t blockCodes = kBlockCodes);

    void Add(std::span<const std::int32_t> codes);
    std::int64_t Count() const { return count; }
    // The points of every code added (see OverlappingAllanDeviation).
    std::vector<AllanPoint> Points() const;

  private:
    static constexpr std::size_t kOctavesTogether = 4;

    void AddBlock(std::span<const std::int32_t> block);
    // The squared differences of `Octaves` octaves from m on, whose lagged
    // sums are in `lagged`, for this block of `size` codes.
    template <std::size_t Octaves>
    void AddOctaves(std::size_t size, std::int64_t m, std::size_t level);
    // sums[t] = the sum of the codes before position count + t - lag, for
    // every t from where that position is 0 or more up to block.size().
    void LaggedSums(std::span<const std::int32_t> block, std::int64_t lag, std::vector<std::uint64_t>& sums);

    double sampleRateHz;
    CodeHistory& history;
    std::size_t blockCodes;
    std::int64_t count = 0;
    // Running sums wrap around in unsigned 64 bits: every difference of them
    // the octaves take is far inside 2^63, so it comes out exact.
    std::uint64_t sum = 0;
    std::vector<std::uint64_t> laggedSum;  // per lag 2^i, the sum before position count - 2^i
    std::vector<long double> squares;      // per octave 2^i
    std::vector<std::uint64_t> current;
    // The lagged sums of the octaves taken together, and the one after.
    std::vector<std::vector<std::uint64_t>> lagged;
};

}  // namespace tz4870
