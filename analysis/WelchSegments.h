#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "analysis/FftwMemory.h"
#include "analysis/SpectralDensity.h"

namespace tz4870 {

// The periodograms of Welch's method, one segment at a time: each segment
// with its mean removed and a periodic Hann window applied, its power added
// bin by bin to the segments before it. The run in memory and the file read
// block by block both go through here, so that the same segments in the same
// order give the same density to the last bit.
class WelchSegments {
  public:
    // `length` at least 4; `sampleRateHz` positive.
    WelchSegments(std::size_t length, double sampleRateHz);

    std::size_t Length() const { return length; }
    // `segment` holds Length() samples.
    void Add(std::span<const std::int32_t> segment);
    void Add(std::span<const double> segment);

    // The one-sided density of the segments added so far (see WelchAsd);
    // empty before the first.
    std::vector<SpectrumPoint> Asd() const;

  private:
    void Transform();

    std::size_t length;
    double sampleRateHz;
    std::unique_ptr<double, FftwFree> input;
    std::unique_ptr<fftw_complex, FftwFree> output;
    FftwPlan plan;
    std::vector<double> window;
    double windowPower = 0.0;
    std::vector<double> power;
    std::size_t segments = 0;
};

}  // namespace tz4870
