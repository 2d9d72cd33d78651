#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "analysis/SineFit.h"

namespace tz4870 {

struct SineOptions {
    enum class Window { BlackmanHarris7, Rectangular, Hann };
    Window window = Window::BlackmanHarris7;
    int highestHarmonic = 9;  // THD takes harmonics 2 to this one
    int bits = 16;            // for the ENOB at full scale
};

struct SineHarmonic {
    int order = 2;
    double frequencyHz = 0.0;  // folded into the first Nyquist zone
    double dbc = 0.0;
};

// The dynamic figures of a sine record, in dB against the fundamental.
struct SineResult {
    std::int64_t samples = 0;
    double sampleRateHz = 0.0;
    // From the four-parameter fit.
    double frequencyHz = 0.0;
    double amplitudeCodes = 0.0;
    double offsetCodes = 0.0;
    double fitSinadDb = 0.0;
    double fitEnobBits = 0.0;
    // From the windowed spectrum.
    double snrDb = 0.0;
    double thdDb = 0.0;
    double sinadDb = 0.0;
    double sfdrDb = 0.0;
    double enobBits = 0.0;
    double enobFsBits = 0.0;              // as if the amplitude were full scale
    double noiseFloorDb = 0.0;            // average noise of one bin, dBc
    std::optional<double> jitterLimitDb;  // only from the samples' own times
    std::vector<SineHarmonic> harmonics;
    std::vector<std::string> warnings;
    // The spectrum in dB against the fundamental's peak, at most a few
    // thousand points (the largest bin of each run of bins), for drawing.
    std::vector<std::pair<double, double>> spectrum;
};

// Too few samples, a constant record or no tone above the noise throw
// std::invalid_argument with a message for the user. With the samples' own
// times, the spectrum takes them as evenly spaced at their mean interval and
// the fit takes them as they are.
SineResult AnalyseSine(std::span<const std::int32_t> codes, const SampleTimes& times,
                       const SineOptions& options);

}  // namespace tz4870
