#include "analysis/StreamingAllan.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace tz4870 {

StreamingAllan::StreamingAllan(double sampleRateHz, CodeHistory& history, std::size_t blockCodes)
    : sampleRateHz(sampleRateHz),
      history(history),
      blockCodes(std::max<std::size_t>(blockCodes, 1)),
      current(this->blockCodes + 1),
      shorter(this->blockCodes + 1),
      longer(this->blockCodes + 1) {}

void StreamingAllan::Add(std::span<const std::int32_t> codes) {
    while (!codes.empty()) {
        const std::size_t taken = std::min(blockCodes, codes.size());
        AddBlock(codes.first(taken));
        codes = codes.subspan(taken);
    }
}

void StreamingAllan::LaggedSums(std::span<const std::int32_t> block, std::int64_t lag,
                                std::vector<std::uint64_t>& sums) {
    const std::size_t level = static_cast<std::size_t>(std::countr_zero(static_cast<std::uint64_t>(lag)));
    if (laggedSum.size() <= level) laggedSum.resize(level + 1, 0);
    const std::size_t size = block.size();
    const std::size_t from = static_cast<std::size_t>(std::max<std::int64_t>(0, lag - count));
    std::uint64_t running = laggedSum[level];
    sums[from] = running;
    // Codes from count + from - lag up to count + size - lag: those before
    // this block from the history, the rest from the block.
    const std::int64_t first = count + static_cast<std::int64_t>(from) - lag;
    const std::size_t past = static_cast<std::size_t>(
        std::clamp<std::int64_t>(count - first, 0, static_cast<std::int64_t>(size - from)));
    std::size_t t = from;
    if (past > 0) {
        for (const std::int32_t code : history.Read(first, past)) {
            running += static_cast<std::uint64_t>(static_cast<std::int64_t>(code));
            sums[++t] = running;
        }
    }
    for (std::size_t i = 0; t < size; ++i) {
        running += static_cast<std::uint64_t>(static_cast<std::int64_t>(block[i]));
        sums[++t] = running;
    }
    laggedSum[level] = running;
}

void StreamingAllan::AddBlock(std::span<const std::int32_t> block) {
    const std::size_t size = block.size();
    current[0] = sum;
    for (std::size_t t = 0; t < size; ++t)
        current[t + 1] = current[t] + static_cast<std::uint64_t>(static_cast<std::int64_t>(block[t]));
    const std::int64_t end = count + static_cast<std::int64_t>(size);

    // Octave m takes its first difference where 2m codes have come.
    if (end >= 2) LaggedSums(block, 1, shorter);
    for (std::int64_t m = 1; 2 * m <= end; m *= 2) {
        LaggedSums(block, 2 * m, longer);
        const std::size_t level = static_cast<std::size_t>(std::countr_zero(static_cast<std::uint64_t>(m)));
        if (squares.size() <= level) squares.resize(level + 1, 0.0L);
        long double octave = squares[level];
        for (std::size_t t = static_cast<std::size_t>(std::max<std::int64_t>(1, 2 * m - count)); t <= size;
             ++t) {
            const auto difference =
                static_cast<long double>(static_cast<std::int64_t>(current[t] - 2 * shorter[t] + longer[t]));
            octave += difference * difference;
        }
        squares[level] = octave;
        std::swap(shorter, longer);
    }

    history.Keep(block);
    sum = current[size];
    count = end;
}

std::vector<AllanPoint> StreamingAllan::Points() const {
    std::vector<AllanPoint> points;
    const std::int64_t n = count;
    if (n < 4 || !(sampleRateHz > 0)) return points;
    for (std::int64_t m = 1; m <= n / 4; m *= 2) {
        const std::int64_t terms = n - 2 * m + 1;
        const long double md = static_cast<long double>(m);
        const long double variance =
            squares[static_cast<std::size_t>(std::countr_zero(static_cast<std::uint64_t>(m)))] /
            (2.0L * md * md * static_cast<long double>(terms));
        points.push_back(
            {static_cast<double>(m) / sampleRateHz, static_cast<double>(std::sqrt(variance)), terms});
    }
    return points;
}

}  // namespace tz4870
