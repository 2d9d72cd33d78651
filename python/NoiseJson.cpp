/*
 * Computes the noise figures over all the codes and writes them out as one JSON object, piece by
 * piece. With a sample period it adds the rate, the noise density and two curves as arrays of
 * pairs; without one those keys are absent rather than null.
 */
#include "python/NoiseJson.h"

#include <algorithm>
#include <locale>
#include <sstream>
#include <vector>

#include "analysis/AllanDeviation.h"
#include "analysis/NoiseAccumulator.h"
#include "analysis/NumberFormat.h"
#include "analysis/SpectralDensity.h"
#include "display/DisplayModel.h"

namespace tz4870::python {

namespace {

// The median of the density, as the command takes it: a noise floor that a
// mains line or two does not lift.
double NoiseDensity(const std::vector<SpectrumPoint>& asd) {
    // Also keeps the index below from reaching into an empty vector.
    if (asd.empty()) return 0.0;
    std::vector<double> values;
    values.reserve(asd.size());
    for (const auto& point : asd) values.push_back(point.value);
    // Puts just the middle element in its place, which is cheaper than a full sort. With an even
    // count it is the upper of the two middle values: 1, 2, 3, 4 gives 3. Working on a copy leaves
    // the spectrum in order of frequency.
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2),
                     values.end());
    return values[values.size() / 2];
}

template <typename Point, typename X, typename Y>
void PrintPairs(std::ostream& out, const std::vector<Point>& points, X x, Y y) {
    out << '[';
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The comma goes before every pair but the first, so two points give [[1, 2], [3, 4]] and
        // none give [].
        out << (i ? ", [" : "[") << FormatNumber(x(points[i])) << ", " << FormatNumber(y(points[i])) << ']';
    }
    out << ']';
}

}  // namespace

std::string NoiseJson(std::span<const std::int32_t> codes, const NoiseScale& scale) {
    NoiseAccumulator accumulator;
    accumulator.Add(codes);
    const NoiseFigures c = accumulator.Figures(scale.bits);
    const double voltsPerCode =
        DisplayModel{DisplayUnits::Volts, scale.refVoltage, scale.bits, scale.span}.Scale();
    const NoiseFigures volts = c.InUnits(voltsPerCode);

    std::ostringstream out;
    // Whole numbers go straight into the stream, and a global locale with digit grouping would
    // write 1000000 as 1,000,000, which breaks the JSON.
    out.imbue(std::locale::classic());
    out << "{\"count\": " << c.count << ", \"mean\": " << FormatNumber(c.mean, 12)
        << ", \"std\": " << FormatNumber(c.std) << ", \"min\": " << c.min << ", \"max\": " << c.max
        << ", \"peak_to_peak\": " << c.peakToPeak
        << ", \"effective_resolution_bits\": " << FormatNumber(c.effectiveResolutionBits)
        << ", \"noise_free_resolution_bits\": " << FormatNumber(c.noiseFreeResolutionBits)
        << ", \"resolution_bits\": " << scale.bits << ", \"volts_per_code\": " << FormatNumber(voltsPerCode)
        << ", \"mean_volts\": " << FormatNumber(volts.mean, 12)
        << ", \"std_volts\": " << FormatNumber(volts.std)
        << ", \"peak_to_peak_volts\": " << FormatNumber(volts.peakToPeak);
    if (scale.periodMs) {
        // The period is in milliseconds: 100 gives 10 Hz.
        const double rate = 1000.0 / *scale.periodMs;
        const auto held = codes.first(std::min(codes.size(), kMostHeldCodes));
        const auto asd = WelchAsd(held, rate);
        const auto adev = OverlappingAllanDeviation(held, rate);
        const double density = NoiseDensity(asd);
        // The factor 1e9 turns volts into nanovolts: a density of 0.5 codes at 0.001 V per code
        // becomes 500000.
        out << ", \"sample_rate_hz\": " << FormatNumber(rate)
            << ", \"noise_density_codes_per_rthz\": " << FormatNumber(density)
            << ", \"noise_density_nv_per_rthz\": " << FormatNumber(density * voltsPerCode * 1e9)
            << ", \"asd\": ";
        PrintPairs(
            out, asd, [](const SpectrumPoint& p) { return p.frequencyHz; },
            [](const SpectrumPoint& p) { return p.value; });
        out << ", \"adev\": ";
        PrintPairs(
            out, adev, [](const AllanPoint& p) { return p.tauSeconds; },
            [](const AllanPoint& p) { return p.deviation; });
    }
    out << '}';
    return out.str();
}

}  // namespace tz4870::python
