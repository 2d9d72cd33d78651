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
      lagged(kOctavesTogether + 1, std::vector<std::uint64_t>(this->blockCodes + 1)) {}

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

template <std::size_t Octaves>
void StreamingAllan::AddOctaves(std::size_t size, std::int64_t m, std::size_t level) {
    // Octave g's sums m << g and 2m << g back are lagged[g] and lagged[g + 1];
    // its first start in this block is where 2m << g codes have come.
    const std::uint64_t* now = current.data();
    const std::uint64_t* back[Octaves + 1];
    for (std::size_t g = 0; g <= Octaves; ++g) back[g] = lagged[g].data();
    const auto squared = [&](std::size_t g, std::size_t t) {
        const auto d =
            static_cast<long double>(static_cast<std::int64_t>(now[t] - 2 * back[g][t] + back[g + 1][t]));
        return d * d;
    };
    const auto first = [&](std::size_t g) {
        return static_cast<std::size_t>(std::max<std::int64_t>(1, 2 * (m << g) - count));
    };
    // The longest octave starts last; up to there each goes on its own.
    const std::size_t together = first(Octaves - 1);
    for (std::size_t g = 0; g + 1 < Octaves; ++g) {
        long double octave = squares[level + g];
        for (std::size_t t = first(g); t < together; ++t) octave += squared(g, t);
        squares[level + g] = octave;
    }
    // Kept in registers, one sum per octave.
    long double s0 = squares[level];
    long double s1 = Octaves > 1 ? squares[level + 1] : 0.0L;
    long double s2 = Octaves > 2 ? squares[level + 2] : 0.0L;
    long double s3 = Octaves > 3 ? squares[level + 3] : 0.0L;
    for (std::size_t t = together; t <= size; ++t) {
        s0 += squared(0, t);
        if constexpr (Octaves > 1) s1 += squared(1, t);
        if constexpr (Octaves > 2) s2 += squared(2, t);
        if constexpr (Octaves > 3) s3 += squared(3, t);
    }
    squares[level] = s0;
    if constexpr (Octaves > 1) squares[level + 1] = s1;
    if constexpr (Octaves > 2) squares[level + 2] = s2;
    if constexpr (Octaves > 3) squares[level + 3] = s3;
}

void StreamingAllan::AddBlock(std::span<const std::int32_t> block) {
    const std::size_t size = block.size();
    current[0] = sum;
    for (std::size_t t = 0; t < size; ++t)
        current[t + 1] = current[t] + static_cast<std::uint64_t>(static_cast<std::int64_t>(block[t]));
    const std::int64_t end = count + static_cast<std::int64_t>(size);

    // Octave m takes its first difference where 2m codes have come. The
    // octaves go kOctavesTogether at a time, so that their sums, each still
    // in the order of its starts, are added side by side instead of one
    // waiting for the other.
    if (end >= 2) LaggedSums(block, 1, lagged[0]);
    for (std::int64_t m = 1; 2 * m <= end;) {
        std::size_t octaves = 0;
        while (octaves < kOctavesTogether && 2 * (m << octaves) <= end) {
            LaggedSums(block, 2 * (m << octaves), lagged[octaves + 1]);
            ++octaves;
        }
        const std::size_t level = static_cast<std::size_t>(std::countr_zero(static_cast<std::uint64_t>(m)));
        if (squares.size() < level + octaves) squares.resize(level + octaves, 0.0L);
        switch (octaves) {
            case 1:
                AddOctaves<1>(size, m, level);
                break;
            case 2:
                AddOctaves<2>(size, m, level);
                break;
            case 3:
                AddOctaves<3>(size, m, level);
                break;
            default:
                AddOctaves<4>(size, m, level);
                break;
        }
        std::swap(lagged[0], lagged[octaves]);
        m <<= octaves;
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
