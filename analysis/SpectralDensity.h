#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tz4870 {

struct SpectrumPoint {
    double frequencyHz = 0.0;
    double value = 0.0;  // units/√Hz
};

// The one-sided amplitude spectral density of samples taken `sampleRateHz`
// apart, by Welch's method: segments of `segmentLength` samples overlapping
// by half, each with its mean removed and a Hann window applied, their
// periodograms averaged. The density is in the samples' units per √Hz, so
// white noise of standard deviation σ reads σ·√(2/fs) at every frequency.
// The points run from fs/L up to below fs/2: the DC and Nyquist bins, which
// have no negative-frequency twin and so would not read flat on white noise,
// are left out.
// A segment length of 0 chooses DefaultSegmentLength. Empty when the run is
// shorter than one segment, the segment shorter than 4, or the rate not
// positive.
std::vector<SpectrumPoint> WelchAsd(std::span<const double> samples, double sampleRateHz,
                                    std::size_t segmentLength = 0);
std::vector<SpectrumPoint> WelchAsd(std::span<const std::int32_t> codes, double sampleRateHz,
                                    std::size_t segmentLength = 0);

// The longest segment DefaultSegmentLength chooses, and the shortest run
// that has it: from there on every run is cut the same way, so a stream of
// codes can be taken segment by segment before its length is known.
inline constexpr std::size_t kLongestWelchSegment = 8192;
inline constexpr std::size_t kWelchSettledLength = 4 * kLongestWelchSegment;

// The largest power of two that fits into a quarter of the run (about seven
// averaged segments, enough to tame the variance of each bin), from 16 up to
// 8192 samples; shorter runs use their largest power of two.
std::size_t DefaultSegmentLength(std::size_t sampleCount);

}  // namespace tz4870
