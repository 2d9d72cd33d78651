#include "analysis/WelchSegments.h"

#include <cmath>
#include <numbers>

namespace tz4870 {

WelchSegments::WelchSegments(std::size_t length, double sampleRateHz)
    : length(length),
      sampleRateHz(sampleRateHz),
      input(static_cast<double*>(fftw_malloc(sizeof(double) * length))),
      output(static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * (length / 2 + 1)))),
      plan(MakeFftwPlan([&] {
          return fftw_plan_dft_r2c_1d(static_cast<int>(length), input.get(), output.get(), FFTW_ESTIMATE);
      })),
      window(length),
      power(length / 2 + 1, 0.0) {
    // The periodic Hann window, whose 50 % overlap sums to a constant.
    for (std::size_t i = 0; i < length; ++i) {
        window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / length);
        windowPower += window[i] * window[i];
    }
}

void WelchSegments::Add(std::span<const std::int32_t> segment) {
    // Summed in integers, so the mean removed is the segment's exact mean,
    // however large the codes.
    std::int64_t sum = 0;
    for (const std::int32_t s : segment) sum += s;
    const double mean = static_cast<double>(sum) / static_cast<double>(length);
    for (std::size_t i = 0; i < length; ++i)
        input.get()[i] = (static_cast<double>(segment[i]) - mean) * window[i];
    Transform();
}

void WelchSegments::Add(std::span<const double> segment) {
    double mean = 0.0;
    for (const double s : segment) mean += s;
    mean /= static_cast<double>(length);
    for (std::size_t i = 0; i < length; ++i) input.get()[i] = (segment[i] - mean) * window[i];
    Transform();
}

void WelchSegments::Transform() {
    fftw_execute(plan.get());
    for (std::size_t k = 0; k < power.size(); ++k) {
        const double re = output.get()[k][0];
        const double im = output.get()[k][1];
        power[k] += re * re + im * im;
    }
    ++segments;
}

std::vector<SpectrumPoint> WelchSegments::Asd() const {
    // One-sided: each bin carries the power of its negative-frequency twin
    // as well. DC and Nyquist have no twin and would read 1/√2 low on white
    // noise; they are left out (DC is zero anyway after the mean is removed).
    std::vector<SpectrumPoint> asd;
    if (segments == 0) return asd;
    const std::size_t last = (length - 1) / 2;
    asd.reserve(last);
    const double scale = 2.0 / (sampleRateHz * windowPower * static_cast<double>(segments));
    for (std::size_t k = 1; k <= last; ++k) {
        asd.push_back({static_cast<double>(k) * sampleRateHz / static_cast<double>(length),
                       std::sqrt(power[k] * scale)});
    }
    return asd;
}

}  // namespace tz4870
