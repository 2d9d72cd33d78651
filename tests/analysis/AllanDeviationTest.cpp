/*
 * Checks the overlapping Allan deviation, a measure of how much averages over neighbouring
 * stretches of a record differ as the stretches grow. A direct but slow computation of the
 * definition serves as reference for both the integer and the floating-point overload. White noise
 * then tests the expected fall with averaging time, constant codes test exact cancellation, and
 * very short records or a zero rate test the empty result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/AllanDeviation.h"
#include "tests/analysis/TestSignals.h"

namespace tz4870 {

namespace {

// The definition taken literally: the mean of each pair of adjacent
// m-sample windows at every start, recomputed from scratch.
double NaiveOverlappingAdev(const std::vector<double>& y, std::size_t m) {
    // Requires 2m to be at most the record length, or the unsigned subtraction wraps. For 1000
    // samples and m = 128 there are 745 starts.
    const std::size_t terms = y.size() - 2 * m + 1;
    long double squares = 0;
    for (std::size_t j = 0; j < terms; ++j) {
        long double first = 0;
        long double second = 0;
        for (std::size_t i = 0; i < m; ++i) {
            first += y[j + i];
            second += y[j + m + i];
        }
        // Dividing the difference of the sums by m gives the difference of the two means with a
        // single division.
        const long double difference = (second - first) / m;
        squares += difference * difference;
    }
    return static_cast<double>(std::sqrt(squares / (2 * terms)));
}

TEST(AllanDeviation, AgreesWithTheDefinitionComputedNaively) {
    // The same noise goes to both overloads. Its large offset of 70000 beside a deviation of 4
    // tests that precision survives the subtraction of big, nearly equal sums.
    const auto codes = WhiteNoiseCodes(1000, 4.0, 70000.0, 9);
    const std::vector<double> samples(codes.begin(), codes.end());
    const auto fromCodes = OverlappingAllanDeviation(std::span<const std::int32_t>(codes), 50.0);
    const auto fromDoubles = OverlappingAllanDeviation(std::span<const double>(samples), 50.0);
    ASSERT_EQ(fromCodes.size(), 8u);  // m = 1 .. 128 <= 1000/4
    ASSERT_EQ(fromDoubles.size(), fromCodes.size());
    for (std::size_t i = 0; i < fromCodes.size(); ++i) {
        // Point i belongs to windows of 2^i samples, so at 50 samples per second tau runs from
        // 0.02 s to 2.56 s.
        const std::size_t m = std::size_t{1} << i;
        const double naive = NaiveOverlappingAdev(samples, m);
        EXPECT_DOUBLE_EQ(fromCodes[i].tauSeconds, static_cast<double>(m) / 50.0);
        EXPECT_EQ(fromCodes[i].terms, static_cast<std::int64_t>(1000 - 2 * m + 1));
        // The limits are relative to the reference value. Integer codes are held a thousand times
        // more tightly than the same samples passed as doubles.
        EXPECT_NEAR(fromCodes[i].deviation, naive, 1e-12 * naive) << "m " << m;
        EXPECT_NEAR(fromDoubles[i].deviation, naive, 1e-9 * naive) << "m " << m;
    }
}

TEST(AllanDeviation, OfWhiteNoiseFallsAsTheInverseRootOfTau) {
    constexpr double sigma = 5.0;
    constexpr double fs = 200.0;
    const auto points = OverlappingAllanDeviation(WhiteNoise(1 << 18, sigma, 3e5, 4), fs);
    ASSERT_EQ(points.size(), 17u);  // m = 1 .. 2^16
    // Sums for a least-squares line through log deviation against log tau. A fall as one over the
    // root of tau is a straight line of slope -0.5 there, whatever the base of the logarithm.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int used = 0;
    for (const auto& point : points) {
        const double m = point.tauSeconds * fs;
        // The points come in order of rising tau, so the loop can end here; the eleven sizes from
        // 1 to 1024 enter the fit.
        if (m > 1024) break;
        // About 3N/(2m) degrees of freedom: at m = 1024 the deviation is
        // known to some 4 %; 20 % is five of those.
        EXPECT_NEAR(point.deviation, sigma / std::sqrt(m), 0.2 * sigma / std::sqrt(m)) << "m " << m;
        const double x = std::log(point.tauSeconds);
        const double y = std::log(point.deviation);
        sx += x, sy += y, sxx += x * x, sxy += x * y, ++used;
    }
    const double slope = (used * sxy - sx * sy) / (used * sxx - sx * sx);
    EXPECT_NEAR(slope, -0.5, 0.03);
}

TEST(AllanDeviation, OfConstantCodesIsZero) {
    // A large negative level, so a zero result shows that the level cancels exactly and not just
    // that small numbers vanish.
    const std::vector<std::int32_t> codes(64, -131072);
    for (const auto& point : OverlappingAllanDeviation(std::span<const std::int32_t>(codes), 10.0)) {
        EXPECT_EQ(point.deviation, 0.0);
    }
}

// The largest m is a quarter of the record, so three samples allow none and four allow just m = 1.
// Without a positive rate there is no tau to assign.
TEST(AllanDeviation, NeedsFourSamplesAndAPositiveRate) {
    EXPECT_TRUE(OverlappingAllanDeviation(std::vector<double>{1, 2, 3}, 10.0).empty());
    EXPECT_EQ(OverlappingAllanDeviation(std::vector<double>{1, 2, 3, 4}, 10.0).size(), 1u);
    EXPECT_TRUE(OverlappingAllanDeviation(std::vector<double>{1, 2, 3, 4}, 0.0).empty());
}

}  // namespace

}  // namespace tz4870
