#include "analysis/CodeDensity.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace tz4870 {

namespace {

constexpr double kZ99 = 2.5758293035489;  // two-sided 99 %
// One code has no width to compare with; two give a DNL, and three
// transitions a line that does not pass through all of them.
constexpr std::int32_t kFewestCodes = 2;

// The transition level below `code`, in units of the input's amplitude
// (sine) or span (ramp), from the share of samples below it.
double Level(CodeDensityOptions::Input input, double below) {
    // A sine's shares of 0, 0.5 and 1 give levels -1, 0 and 1; a ramp's share is already its
    // level.
    return input == CodeDensityOptions::Input::Sine ? -std::cos(std::numbers::pi * below) : below;
}

std::string Codes(std::int32_t lo, std::int32_t hi) {
    return std::to_string(lo) + " to " + std::to_string(hi);
}

}  // namespace

CodeDensityResult AnalyseCodeDensity(const CodeHistogram& histogram, const CodeDensityOptions& options) {
    if (histogram.Samples() == 0) throw std::invalid_argument("the record holds no samples");
    const std::int32_t first = histogram.Lowest();
    const std::int32_t last = histogram.Highest();
    if (last - first < 3) {
        throw std::invalid_argument("the record hits only codes " + Codes(first, last) +
                                    ": at least two codes between the first and the last are needed");
    }
    if (options.range && (first > options.range->first || last < options.range->second)) {
        throw std::invalid_argument("the record hits codes " + Codes(first, last) + " but not both ends of " +
                                    Codes(options.range->first, options.range->second) +
                                    ": the input must overdrive both ends of the range");
    }
    CodeDensityResult result;
    result.input = options.input;
    result.line = options.line;
    result.samples = histogram.Samples();
    result.lo = first + 1;
    result.hi = last - 1;
    if (options.window) {
        const auto [lo, hi] = *options.window;
        if (lo > hi || lo < result.lo || hi > result.hi) {
            throw std::invalid_argument("the codes " + Codes(lo, hi) +
                                        " are not inside the codes analysed, " + Codes(result.lo, result.hi) +
                                        " (the first and last codes hit are left out)");
        }
        if (hi - lo + 1 < kFewestCodes) {
            throw std::invalid_argument("the codes " + Codes(lo, hi) + " are too few: DNL and INL need at least " +
                                        std::to_string(kFewestCodes) +
                                        " codes, whose widths give the mean and whose transitions the line");
        }
        result.lo = lo;
        result.hi = hi;
    }

    // Transition levels from lo up to hi + 1, each from the samples below it.
    const auto total = static_cast<double>(histogram.Samples());
    std::int64_t below = 0;
    for (std::int32_t code = first; code < result.lo; ++code) below += histogram.Hits(code);
    const std::size_t count = static_cast<std::size_t>(result.hi - result.lo + 1);
    std::vector<double> levels(count + 1);
    for (std::size_t i = 0; i <= count; ++i) {
        levels[i] = Level(options.input, static_cast<double>(below) / total);
        if (i < count) below += histogram.Hits(result.lo + static_cast<std::int32_t>(i));
    }
    const double meanWidth = (levels[count] - levels[0]) / static_cast<double>(count);
    if (!(meanWidth > 0)) throw std::invalid_argument("the record gives the codes analysed no width");

    result.dnl.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t code = result.lo + static_cast<std::int32_t>(i);
        // A code never hit is missing whatever rounding leaves of its width.
        const double dnl = histogram.Hits(code) == 0 ? -1.0 : (levels[i + 1] - levels[i]) / meanWidth - 1.0;
        result.dnl.emplace_back(code, dnl);
        if (histogram.Hits(code) == 0) result.missingCodes.push_back(code);
    }

    // The line the INL is measured from, level = a + b·i: through the end
    // transitions, or fitted to all of them by least squares.
    double a = levels[0];
    double b = meanWidth;
    if (options.line == CodeDensityOptions::Line::BestFit) {
        const double n = static_cast<double>(count + 1);
        const double meanI = static_cast<double>(count) / 2.0;
        double meanLevel = 0.0;
        for (const double level : levels) meanLevel += level;
        meanLevel /= n;
        double sxy = 0.0;
        double sxx = 0.0;
        for (std::size_t i = 0; i <= count; ++i) {
            const double di = static_cast<double>(i) - meanI;
            sxy += di * (levels[i] - meanLevel);
            sxx += di * di;
        }
        b = sxy / sxx;
        a = meanLevel - b * meanI;
    }
    // Every transition, the top one (below code hi + 1) included: it is in
    // the line's fit and can hold the largest error.
    result.inl.reserve(count + 1);
    for (std::size_t i = 0; i <= count; ++i) {
        result.inl.emplace_back(result.lo + static_cast<std::int32_t>(i),
                                (levels[i] - (a + b * static_cast<double>(i))) / b);
    }

    const auto [dnlMin, dnlMax] =
        std::minmax_element(result.dnl.begin(), result.dnl.end(),
                            [](const auto& x, const auto& y) { return x.second < y.second; });
    const auto [inlMin, inlMax] =
        std::minmax_element(result.inl.begin(), result.inl.end(),
                            [](const auto& x, const auto& y) { return x.second < y.second; });
    result.dnlMin = dnlMin->second;
    result.dnlMax = dnlMax->second;
    result.inlMin = inlMin->second;
    result.inlMax = inlMax->second;

    std::int64_t analysedHits = 0;
    for (std::int32_t code = result.lo; code <= result.hi; ++code) analysedHits += histogram.Hits(code);
    result.hitsPerCode = static_cast<double>(analysedHits) / static_cast<double>(count);
    // The codes the input spans, for the density where it is lowest: the
    // sine's amplitude in codes is the analysed codes over their share of
    // the levels from -1 to 1.
    const double spanCodes = options.input == CodeDensityOptions::Input::Sine
                                 ? 2.0 * static_cast<double>(count) / (levels[count] - levels[0])
                                 : static_cast<double>(count) / (levels[count] - levels[0]);
    result.betaLsb99 = CodeDensityBeta(options.input, spanCodes, total);
    return result;
}

CodeDensityPlan PlanCodeDensity(CodeDensityOptions::Input input, double codes, double betaLsb,
                                double sampleRateHz) {
    CodeDensityPlan plan;
    if (!(codes > 0) || !(betaLsb > 0)) return plan;
    // The hits needed where codes are hit least; halving betaLsb quadruples them. For 0.1 LSB that
    // is about 663.5, so 100 codes take 66349 samples with a ramp and 104221 with a sine.
    const double perCode = kZ99 * kZ99 / (betaLsb * betaLsb);
    plan.samples =
        std::ceil(input == CodeDensityOptions::Input::Sine ? std::numbers::pi * codes / 2.0 * perCode
                                                           : codes * perCode);
    if (sampleRateHz > 0) plan.seconds = plan.samples / sampleRateHz;
    return plan;
}

double CodeDensityBeta(CodeDensityOptions::Input input, double codes, double samples) {
    if (!(samples > 0) || !(codes > 0)) return 0.0;
    // A sine moves fastest through its middle, so codes there get the fewest hits, fewer than a
    // ramp's by a factor of π/2.
    const double leastPerCode = input == CodeDensityOptions::Input::Sine
                                    ? samples / (std::numbers::pi * codes / 2.0)
                                    : samples / codes;
    // The relative spread of a count of k hits is about 1/√k, and a code's width is proportional
    // to its count, so this is the error in LSB.
    return kZ99 / std::sqrt(leastPerCode);
}

}  // namespace tz4870
