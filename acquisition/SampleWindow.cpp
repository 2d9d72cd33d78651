#include "acquisition/SampleWindow.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tz4870 {

namespace {

// "Integer part of (deviation × 100 + 0.5)": the deviation is never negative,
// so this is half-up rounding to two decimals.
double RoundRms(double deviation) {
    return std::trunc(deviation * 100.0 + 0.5) / 100.0;
}

}  // namespace

SampleWindow::SampleWindow()
    : ring(static_cast<std::size_t>(kDefaultCapacity)),
      stampRing(static_cast<std::size_t>(kDefaultCapacity)) {}

void SampleWindow::SetCapacity(std::int32_t newCapacity) {
    if (newCapacity < 1) throw std::invalid_argument("sample window capacity must be at least 1");
    std::vector<std::int32_t>(static_cast<std::size_t>(newCapacity)).swap(ring);
    std::vector<std::int64_t>(static_cast<std::size_t>(newCapacity)).swap(stampRing);
    capacity = newCapacity;
    Clear();
}

void SampleWindow::Clear() {
    oldest = 0;
    count = 0;
    windowSum = 0;
    rmsSumCount = 0;
    rmsSum = 0;
    rmsSquares = 0;
}

std::int32_t SampleWindow::At(std::int32_t indexFromOldest) const {
    std::int32_t index = oldest + indexFromOldest;
    if (index >= capacity) index -= capacity;
    return ring[static_cast<std::size_t>(index)];
}

std::int32_t SampleWindow::RmsRange() const {
    return std::min(std::max(1, rmsCount), capacity);
}

void SampleWindow::TrackRms(std::int32_t code, int direction) {
    rmsSumCount += direction;
    rmsSum += direction * static_cast<std::int64_t>(code);
    rmsSquares += direction * static_cast<Int128>(code) * code;
}

void SampleWindow::RebuildRmsSums() {
    rmsSumCount = 0;
    rmsSum = 0;
    rmsSquares = 0;
    rmsTracked = std::max(1, rmsCount);
    const std::int32_t n = std::min(RmsRange(), count);
    for (std::int32_t i = count - n; i < count; ++i) TrackRms(At(i), +1);
}

void SampleWindow::AddSample(std::int32_t code, std::int64_t stampNs) {
    const bool rebuild = std::max(1, rmsCount) != rmsTracked;
    const std::int32_t range = RmsRange();
    if (!rebuild && rmsSumCount == range) TrackRms(At(count - range), -1);
    if (count == capacity) {
        windowSum -= At(0);
        oldest = oldest + 1 == capacity ? 0 : oldest + 1;
        --count;
    }
    std::int32_t slot = oldest + count;
    if (slot >= capacity) slot -= capacity;
    ring[static_cast<std::size_t>(slot)] = code;
    stampRing[static_cast<std::size_t>(slot)] = stampNs;
    ++count;
    ++added;
    windowSum += code;
    if (rebuild) {
        RebuildRmsSums();
    } else {
        TrackRms(code, +1);
    }

    mean = static_cast<double>(windowSum) / count;
    rmsNoise = ExactRms(rmsSumCount);
}

double SampleWindow::NaiveRms(std::int32_t n) const {
    double sum = 0.0;
    for (std::int32_t i = count - n; i < count; ++i) sum += At(i);
    const double m = sum / n;
    double squares = 0.0;
    for (std::int32_t i = count - n; i < count; ++i) {
        const double d = At(i) - m;
        squares += d * d;
    }
    return RoundRms(std::sqrt(squares / n));
}

// The shown value must be the one the from-scratch sums in double give, and
// those stay within a few parts in 1e9 of the deviation even for codes near
// 2^31 (a few hundred additions of squares of whole numbers). So the exact deviation
// decides, unless deviation × 100 + 0.5 lies so close to a whole number that
// those errors could tip the rounding; then the from-scratch sums decide,
// which costs at most rmsCount steps and happens rarely.
double SampleWindow::ExactRms(std::int32_t n) const {
    const Int128 scaled = static_cast<Int128>(n) * rmsSquares - static_cast<Int128>(rmsSum) * rmsSum;
    const long double deviation = std::sqrt(static_cast<long double>(scaled)) / n;
    const long double v = deviation * 100.0L + 0.5L;
    const long double nearest = std::round(v);
    if (std::fabs(v - nearest) <= 1e-7L * std::max(1.0L, v)) return NaiveRms(n);
    return static_cast<double>(std::trunc(v)) / 100.0;
}

std::vector<std::int32_t> SampleWindow::CopySamples() const {
    std::vector<std::int32_t> copy;
    copy.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) copy.push_back(At(i));
    return copy;
}

std::vector<std::int64_t> SampleWindow::CopyStamps() const {
    std::vector<std::int64_t> copy;
    copy.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t index = oldest + i;
        if (index >= capacity) index -= capacity;
        copy.push_back(stampRing[static_cast<std::size_t>(index)]);
    }
    return copy;
}

std::int32_t SampleWindow::Capacity() const {
    return capacity;
}

std::int32_t SampleWindow::Count() const {
    return count;
}

std::uint64_t SampleWindow::Added() const {
    return added;
}

double SampleWindow::Mean() const {
    return mean;
}

double SampleWindow::RmsNoise() const {
    return rmsNoise;
}

std::int32_t SampleWindow::RmsCount() const {
    return rmsCount;
}

void SampleWindow::SetRmsCount(std::int32_t newCount) {
    rmsCount = newCount;
    // A paused display shows the new count's noise at once; an empty window
    // keeps the statistics it last had, as Clear does.
    if (count == 0 || std::max(1, rmsCount) == rmsTracked) return;
    RebuildRmsSums();
    rmsNoise = ExactRms(rmsSumCount);
}

std::vector<double> SubtractDc(const std::vector<std::int32_t>& codes, double dc) {
    std::vector<double> result;
    result.reserve(codes.size());
    for (const std::int32_t code : codes) result.push_back(code - dc);
    return result;
}

}  // namespace tz4870
