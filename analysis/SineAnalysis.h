#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "analysis/SineFit.h"

namespace tz4870 {

// The most codes a sine analysis takes (512 MB as 32-bit codes): the fit and
// the spectrum need the whole record at once.
inline constexpr std::size_t kMostSineCodes = std::size_t{1} << 27;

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

// The dynamic figures of a sine record: in dB against the fundamental
// (dBc), or against a full-scale sine of 2^(bits-1) codes amplitude (dBFS).
// A figure the record cannot give is none: no noise bins left, or noise or
// distortion below what the record resolves (a warning says which).
struct SineResult {
    std::int64_t samples = 0;
    double sampleRateHz = 0.0;
    SineOptions::Window window = SineOptions::Window::BlackmanHarris7;
    int highestHarmonic = 9;
    // From the four-parameter fit.
    double frequencyHz = 0.0;
    double amplitudeCodes = 0.0;
    double offsetCodes = 0.0;
    std::optional<double> fitSinadDb;
    std::optional<double> fitEnobBits;    // (fit SINAD - 1.76) / 6.02, against the amplitude
    std::optional<double> fitEnobFsBits;  // log2(2^bits / (√12·residual rms)), IEEE 1241
    // From the windowed spectrum, or from a fit of the tone and its
    // harmonics where the window's lobes would overlap DC, Nyquist or each
    // other.
    std::optional<double> snrDb;
    std::optional<double> snrDbfs;
    std::optional<double> thdDb;
    std::optional<double> sinadDb;
    std::optional<double> sfdrDb;
    std::optional<double> sfdrDbfs;
    std::optional<double> enobBits;
    std::optional<double> enobFsBits;     // as if the amplitude were full scale
    std::optional<double> noiseFloorDb;   // average noise of one bin, dBc
    std::optional<double> jitterLimitDb;  // only from the samples' own times
    std::vector<SineHarmonic> harmonics;
    std::vector<std::string> warnings;
    // The spectrum in dB against the fundamental's peak, at most a few
    // thousand points (the largest bin of each run of bins), for drawing.
    std::vector<std::pair<double, double>> spectrum;
};

// The name the command line gives a window: bh7, rect, hann.
const char* WindowName(SineOptions::Window window);

// Why a record of `codes` codes (none: more than kMostSineCodes, how many
// more not known) is too long for a sine analysis, and what to do instead.
std::string TooLongForSine(std::optional<std::size_t> codes);

// Refused with std::invalid_argument and a message for the user that names
// the cause and the remedy: too few samples or more than kMostSineCodes, a constant record, no tone
// above the noise, a tone too close to DC (fewer than 3 cycles) or within a
// bin of Nyquist, a fit that does not settle on the tone, or samples' own
// times with gaps. With the samples' own times, the spectrum takes them as
// evenly spaced at their mean interval and the fit takes them as they are.
SineResult AnalyseSine(std::span<const std::int32_t> codes, const SampleTimes& times,
                       const SineOptions& options);

}  // namespace tz4870
