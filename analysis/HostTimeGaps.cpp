#include "analysis/HostTimeGaps.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/SampleIntervals.h"

namespace tz4870 {

namespace {

// A key of a double that orders as the doubles do: the sign bit flipped for
// a positive one, every bit for a negative one.
std::uint64_t OrderKey(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return bits >> 63 != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

double FromOrderKey(std::uint64_t key) {
    return std::bit_cast<double>(key >> 63 != 0 ? key & ~(std::uint64_t{1} << 63) : ~key);
}

// The interval at `rank` (from 0) in ascending order, as sorting them would
// give it: a radix selection, 16 bits of the key a pass over the times.
template <typename Interval>
double IntervalAtRank(std::size_t count, std::size_t rank, const Interval& interval) {
    constexpr int kDigitBits = 16;
    std::vector<std::size_t> tally(std::size_t{1} << kDigitBits);
    std::uint64_t prefix = 0;
    for (int shift = 64 - kDigitBits; shift >= 0; shift -= kDigitBits) {
        std::fill(tally.begin(), tally.end(), 0);
        const std::uint64_t known = shift == 64 - kDigitBits ? 0 : ~std::uint64_t{0} << (shift + kDigitBits);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint64_t key = OrderKey(interval(i));
            if ((key & known) == prefix) ++tally[(key >> shift) & (tally.size() - 1)];
        }
        std::size_t digit = 0;
        while (rank >= tally[digit]) rank -= tally[digit++];
        prefix |= static_cast<std::uint64_t>(digit) << shift;
    }
    return FromOrderKey(prefix);
}

}  // namespace

HostTimeGaps FindHostTimeGaps(const SampleTimes& times) {
    HostTimeGaps result;
    const std::size_t samples = times.Uniform() ? 0 : times.Count();
    if (samples < 3) return result;
    const std::size_t count = samples - 1;
    const auto interval = [&](std::size_t i) { return times.At(i + 1) - times.At(i); };
    result.medianSeconds = IntervalAtRank(count, count / 2, interval);
    double sum = 0.0;
    double squares = 0.0;
    std::size_t counted = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double seconds = interval(i);
        if (seconds > kGapIntervalRatio * result.medianSeconds) {
            if (result.gaps++ == 0) {
                result.firstGapAt = i + 1;
                result.firstGapSeconds = seconds;
            }
            continue;
        }
        sum += seconds;
        squares += seconds * seconds;
        ++counted;
    }
    if (counted > 0) {
        const double mean = sum / static_cast<double>(counted);
        result.gapFreeSpreadSeconds =
            std::sqrt(std::max(0.0, squares / static_cast<double>(counted) - mean * mean));
    }
    return result;
}

}  // namespace tz4870
