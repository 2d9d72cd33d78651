/*
 * Runs code sequences through AnalyseNoise and checks the named figures and curves of its result.
 * Most tests go through one helper, which sums the codes in a NoiseAccumulator and passes both the
 * figures and the codes on. Expected values come from theory for white noise of known sigma, with
 * the variance of rounding added, or from short runs worked out by hand. The last test fills a
 * result itself and checks how it prints as text and as JSON.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "analysis/AllanInterval.h"
#include "analysis/NoiseAccumulator.h"
#include "analysis/NoiseAnalysis.h"
#include "tests/analysis/TestSignals.h"

namespace tz4870 {

namespace {

// Without a rate the analysis gets no time scale; the tests of noise density and Allan deviation
// pass one.
AnalysisResult Analysed(const std::vector<std::int32_t>& codes, std::int32_t bits,
                        std::optional<double> rate = std::nullopt) {
    NoiseAccumulator accumulator;
    accumulator.Add(codes);
    // 0.001 is the volts per code, the factor by which the figures in volts are checked below.
    return AnalyseNoise(accumulator.Figures(bits), std::span<const std::int32_t>(codes),
                        NoiseScale{bits, 0.001, rate});
}

TEST(NoiseAnalysis, NoResolutionExceedsTheConverters) {
    // 10,000 codes of a 12-bit part with one of them a code higher: a std
    // of 0.01 codes would claim 18.6 bits.
    std::vector<std::int32_t> codes(10000, 2048);
    codes[5000] = 2049;
    const AnalysisResult result = Analysed(codes, 12);
    // The peak-to-peak of one code gives 12 - log2(1) = 12 bits by itself. The other two need the
    // limit: 6.6 sigma is about 0.066 codes here, which would claim some 15.9 bits.
    for (const char* name :
         {"effective_resolution_bits", "noise_free_resolution_bits", "noise_free_resolution_bits_6p6sigma"}) {
        EXPECT_EQ(result.Value(name), 12.0) << name;
    }
}

TEST(NoiseAnalysis, QuotesTheNoiseFreeResolutionBy6p6SigmaWhateverTheLength) {
    // The measured peak-to-peak grows with the record, 6.6 sigma does not.
    for (const std::size_t n : {20000u, 400000u}) {
        const AnalysisResult result = Analysed(WhiteNoiseCodes(n, 8.0, 0.0, 5), 20);
        const double sigma = *result.Value("std");
        // Compared with the measured std, from which it follows exactly; the bits below are
        // compared with the true sigma of 8 and need a tolerance. 0.01 bits allows the std to be
        // off by about 0.7 %.
        EXPECT_DOUBLE_EQ(*result.Value("peak_to_peak_6p6sigma"), 6.6 * sigma) << n;
        EXPECT_NEAR(*result.Value("noise_free_resolution_bits_6p6sigma"), 20 - std::log2(6.6 * 8.0), 0.01)
            << n;
        EXPECT_DOUBLE_EQ(*result.Value("peak_to_peak_6p6sigma_volts"), 6.6 * sigma * 0.001) << n;
        // A margin of 0.15 bits asks for a measured peak-to-peak above about 7.3 sigma, which
        // Gaussian runs of this length exceed.
        EXPECT_LT(*result.Value("noise_free_resolution_bits"),
                  *result.Value("noise_free_resolution_bits_6p6sigma") - 0.15)
            << n;
    }
}

TEST(NoiseAnalysis, LeavesOutWhatTooShortARunCannotGive) {
    // One code has a mean and limits but no spread. Three codes have a spread, yet are too few for
    // a noise density even though the rate is known.
    const struct {
        std::vector<std::int32_t> codes;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    } cases[] = {
        {{7},
         {"count", "mean", "min", "max", "resolution_bits", "sample_rate_hz"},
         {"std", "peak_to_peak", "peak_to_peak_6p6sigma", "effective_resolution_bits",
          "noise_free_resolution_bits", "noise_free_resolution_bits_6p6sigma", "std_volts",
          "noise_density_codes_per_rthz", "noise_density_nv_per_rthz"}},
        {{7, 9, 8}, {"std", "peak_to_peak", "effective_resolution_bits"}, {"noise_density_codes_per_rthz"}},
    };
    for (const auto& c : cases) {
        const AnalysisResult result = Analysed(c.codes, 16, 100.0);
        for (const char* name : c.present) EXPECT_TRUE(result.Value(name)) << c.codes.size() << ' ' << name;
        for (const char* name : c.absent) {
            // The figure must be listed with its value left empty. Without this check a name that
            // the result lacks altogether could pass for an absent value.
            ASSERT_NE(result.Figure(name), nullptr) << name;
            EXPECT_FALSE(result.Value(name)) << c.codes.size() << ' ' << name;
        }
    }
}

TEST(NoiseAnalysis, ReadsTheNoiseDensityOfWhiteNoiseWithoutBias) {
    // Averaged over many runs, so that what is left is the bias: the median
    // of the bins read 1.3 % low. Rounding to codes adds 1/12 of a code
    // squared of white noise.
    constexpr double sigma = 5.0;
    constexpr double rate = 1000.0;
    double sum = 0;
    constexpr int runs = 40;
    for (int seed = 1; seed <= runs; ++seed) {
        const auto codes = WhiteNoiseCodes(20000, sigma, 0.0, static_cast<std::uint64_t>(seed));
        sum += *Analysed(codes, 16, rate).Value("noise_density_codes_per_rthz");
    }
    // White noise spreads its variance evenly from 0 to rate / 2, so the density is std /
    // sqrt(rate / 2): about 5.008 * 0.0447 = 0.224 codes per root hertz.
    const double expected = std::sqrt(sigma * sigma + 1.0 / 12.0) * std::sqrt(2.0 / rate);
    // 0.3 % is well inside the 1.3 % by which the median was low, so that bias would fail here.
    EXPECT_NEAR(sum / runs, expected, 0.003 * expected);
}

TEST(NoiseAnalysis, BoundsEachAllanPointByItsConfidence) {
    constexpr double sigma = 3.0;
    constexpr double rate = 100.0;
    int inside = 0;
    int points = 0;
    for (int seed = 1; seed <= 10; ++seed) {
        const AnalysisResult result =
            Analysed(WhiteNoiseCodes(4096, sigma, 0.0, static_cast<std::uint64_t>(seed)), 16, rate);
        const AnalysisCurve& adev = *result.Curve("adev");
        const AnalysisCurve& bounds = *result.Curve("adev_bounds");
        ASSERT_EQ(bounds.Rows(), adev.Rows());
        // Rows of the two curves belong together: column 0 is tau in both, column 1 of `adev` the
        // deviation, columns 1 and 2 of `bounds` its lower and upper limit.
        for (std::size_t row = 0; row < adev.Rows(); ++row) {
            const double tau = adev.At(row, 0);
            EXPECT_EQ(bounds.At(row, 0), tau);
            EXPECT_LT(bounds.At(row, 1), adev.At(row, 1));
            EXPECT_GT(bounds.At(row, 2), adev.At(row, 1));
            // The Allan deviation of white noise falls with the root of the number of codes
            // averaged, tau * rate. At 0.04 s that is 4 codes, so the truth is 3.014 / 2 = 1.507.
            const double truth = std::sqrt(sigma * sigma + 1.0 / 12.0) / std::sqrt(tau * rate);
            inside += bounds.At(row, 1) <= truth && truth <= bounds.At(row, 2);
            ++points;
        }
        // Fewer differences, a wider interval.
        const auto width = [&](std::size_t row) { return bounds.At(row, 2) / bounds.At(row, 1); };
        EXPECT_GT(width(adev.Rows() - 1), 1.5 * width(0));
    }
    // A 68 % interval holds the truth about two times in three.
    EXPECT_GT(inside, points * 55 / 100);
    // The upper limit matters as much as the lower: intervals drawn too wide would hold the truth
    // nearly every time. The band is loose because the points of one run share the same codes and
    // so are not independent.
    EXPECT_LT(inside, points * 85 / 100);
}

TEST(AnalysisResult, PrintsFiguresAndCurvesAsTextAndJson) {
    AnalysisResult result;
    result.Add("count", 1048575.0, "");
    result.Add("std", std::nullopt, "codes");
    // NaN is treated like a figure without a value: left out of the text, null in JSON, which has
    // no notation for it.
    result.Add("rate", std::nan(""), "Hz");
    // The sum differs from 0.3 in the last bit, so it prints as 0.30000000000000004 only if enough
    // digits are written to read the same double back.
    result.Add("mean", 0.1 + 0.2, "codes");
    // Values lie row after row, here two rows of two columns. The last member decides whether the
    // text shows the curve: "asd" has false and appears in the JSON alone.
    result.curves.push_back({"adev", {"tau_s", "codes"}, {0.01, 2.5, 0.02, 1.75}, true});
    result.curves.push_back({"asd", {"frequency_hz", "codes_per_rthz"}, {1, 3}, false});
    std::ostringstream text;
    PrintText(result, text);
    EXPECT_EQ(text.str(), "count: 1048575\nmean: 0.30000000000000004\nadev: 0.01 2.5\nadev: 0.02 1.75\n");
    std::ostringstream json;
    PrintJson(result, json);
    EXPECT_EQ(json.str(),
              "{\"count\": 1048575, \"std\": null, \"rate\": null, \"mean\": 0.30000000000000004, "
              "\"adev\": [[0.01, 2.5], [0.02, 1.75]], \"asd\": [[1, 3]]}\n");
    EXPECT_EQ(result.Curve("adev")->Pairs(),
              (std::vector<std::pair<double, double>>{{0.01, 2.5}, {0.02, 1.75}}));
}

}  // namespace

}  // namespace tz4870
