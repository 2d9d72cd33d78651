#include "analysis/SpectralDensity.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <numbers>

#include "analysis/FftwMemory.h"

namespace tz4870 {

namespace {

constexpr std::size_t kShortestSegment = 16;
constexpr std::size_t kLongestSegment = 8192;

template <typename Sample>
std::vector<SpectrumPoint> Welch(std::span<const Sample> samples, double sampleRateHz,
                                 std::size_t segmentLength) {
    const std::size_t length = segmentLength == 0 ? DefaultSegmentLength(samples.size()) : segmentLength;
    if (length < 4 || samples.size() < length || !(sampleRateHz > 0)) return {};

    const std::size_t bins = length / 2 + 1;
    std::unique_ptr<double, FftwFree> input(static_cast<double*>(fftw_malloc(sizeof(double) * length)));
    std::unique_ptr<fftw_complex, FftwFree> output(
        static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * bins)));
    const FftwPlan plan = MakeFftwPlan([&] {
        return fftw_plan_dft_r2c_1d(static_cast<int>(length), input.get(), output.get(), FFTW_ESTIMATE);
    });

    // The periodic Hann window, whose 50 % overlap sums to a constant.
    std::vector<double> window(length);
    double windowPower = 0.0;
    for (std::size_t i = 0; i < length; ++i) {
        window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / length);
        windowPower += window[i] * window[i];
    }

    std::vector<double> power(bins, 0.0);
    const std::size_t step = length / 2;
    std::size_t segments = 0;
    for (std::size_t start = 0; start + length <= samples.size(); start += step, ++segments) {
        const auto segment = samples.subspan(start, length);
        // Summed in the samples' own type where they are codes, so the mean
        // removed is the segment's exact mean, however large the codes.
        double mean = 0.0;
        if constexpr (std::is_integral_v<Sample>) {
            std::int64_t sum = 0;
            for (const Sample s : segment) sum += s;
            mean = static_cast<double>(sum) / static_cast<double>(length);
        } else {
            for (const Sample s : segment) mean += s;
            mean /= static_cast<double>(length);
        }
        for (std::size_t i = 0; i < length; ++i) {
            input.get()[i] = (static_cast<double>(segment[i]) - mean) * window[i];
        }
        fftw_execute(plan.get());
        for (std::size_t k = 0; k < bins; ++k) {
            const double re = output.get()[k][0];
            const double im = output.get()[k][1];
            power[k] += re * re + im * im;
        }
    }

    // One-sided: each bin carries the power of its negative-frequency twin
    // as well. DC and Nyquist have no twin and would read 1/√2 low on white
    // noise; they are left out (DC is zero anyway after the mean is removed).
    std::vector<SpectrumPoint> asd;
    const std::size_t last = (length - 1) / 2;
    asd.reserve(last);
    const double scale = 2.0 / (sampleRateHz * windowPower * static_cast<double>(segments));
    for (std::size_t k = 1; k <= last; ++k) {
        asd.push_back({static_cast<double>(k) * sampleRateHz / static_cast<double>(length),
                       std::sqrt(power[k] * scale)});
    }
    return asd;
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
    if (sampleCount < 4 * kShortestSegment) return sampleCount == 0 ? 0 : std::bit_floor(sampleCount);
    return std::clamp(std::bit_floor(sampleCount / 4), kShortestSegment, kLongestSegment);
}

}  // namespace tz4870
