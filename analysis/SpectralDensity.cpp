/*
 * Cuts a run into half-overlapping segments and hands them to a WelchSegments, which gives the
 * density; both overloads share one template, so real samples and integer codes are cut alike.
 */
#include "analysis/SpectralDensity.h"

#include <algorithm>
#include <bit>

#include "analysis/WelchSegments.h"

namespace tz4870 {

namespace {

constexpr std::size_t kShortestSegment = 16;

template <typename Sample>
std::vector<SpectrumPoint> Welch(std::span<const Sample> samples, double sampleRateHz,
                                 std::size_t segmentLength) {
    const std::size_t length = segmentLength == 0 ? DefaultSegmentLength(samples.size()) : segmentLength;
    // Written as a negation so that a NaN rate is refused too. The minimum length also keeps the
    // step of length / 2 above zero.
    if (length < 4 || samples.size() < length || !(sampleRateHz > 0)) return {};
    WelchSegments segments(length, sampleRateHz);
    // A tail too short for a segment is dropped: 1000 samples at length 128 give 14 segments, the
    // last ending at 960.
    for (std::size_t start = 0; start + length <= samples.size(); start += length / 2)
        segments.Add(samples.subspan(start, length));
    return segments.Asd();
}

}  // namespace

std::vector<SpectrumPoint> WelchAsd(std::span<const double> samples, double sampleRateHz,
                                    std::size_t segmentLength) {
    return Welch(samples, sampleRateHz, segmentLength);
}

std::vector<SpectrumPoint> WelchAsd(std::span<const std::int32_t> codes, double sampleRateHz,
                                    std::size_t segmentLength) {
    return Welch(codes, sampleRateHz, segmentLength);
}

std::size_t DefaultSegmentLength(std::size_t sampleCount) {
    // A quarter of such a run would fall below the shortest segment; 40 samples take 32.
    if (sampleCount < 4 * kShortestSegment) return sampleCount == 0 ? 0 : std::bit_floor(sampleCount);
    return std::clamp(std::bit_floor(sampleCount / 4), kShortestSegment, kLongestWelchSegment);
}

}  // namespace tz4870
