#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "analysis/FftwMemory.h"
#include "analysis/WindowedPowerSpectrum.h"

namespace tz4870 {

namespace {

// The DFT straight from its definition, angles from exact indices.
std::vector<double> DirectPower(const std::vector<std::int32_t>& codes, double mean,
                                const SpectrumWindow& window) {
    const std::size_t n = codes.size();
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = codes[i] - mean;
    window.Apply(x.data(), n);
    std::vector<double> cosines(n);
    std::vector<double> sines(n);
    for (std::size_t i = 0; i < n; ++i) {
        cosines[i] = std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
        sines[i] = std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
    }
    std::vector<double> power(n / 2 + 1);
    for (std::size_t k = 0; k < power.size(); ++k) {
        double re = 0.0;
        double im = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            re += x[i] * cosines[(k * i) % n];
            im -= x[i] * sines[(k * i) % n];
        }
        power[k] = re * re + im * im;
    }
    return power;
}

// Lengths whose table has even and odd sides (the rows that are their own
// mirror differ), a batch of one row, a short side the window's taps reach
// around (8), and lengths without a side worth a table; every bin handed on
// once.
TEST(WindowedPowerSpectrum, EveryBinIsTheTransformsOwnForEveryShapeOfLength) {
    const std::size_t lengths[] = {1024, 900, 1000, 1016, 1155, 1018, 1021, 256};
    const SpectrumWindow windows[] = {SpectrumWindow::BlackmanHarris7(), SpectrumWindow::Hann(),
                                      SpectrumWindow::Rectangular()};
    std::mt19937_64 generator(7);
    std::normal_distribution<double> noise(0.0, 3.0);
    for (const std::size_t n : lengths) {
        std::vector<std::int32_t> codes(n);
        double sum = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            codes[i] = static_cast<std::int32_t>(
                std::lround(500.0 + 2000.0 * std::sin(0.37 * static_cast<double>(i)) + noise(generator)));
            sum += codes[i];
        }
        const double mean = sum / static_cast<double>(n);
        for (const SpectrumWindow& window : windows) {
            const std::vector<double> expected = DirectPower(codes, mean, window);
            std::vector<double> power(expected.size());
            std::vector<int> visits(expected.size());
            WindowedPowerSpectrum(codes, mean, window,
                                  [&](std::span<const std::size_t> bins, std::span<const double> powers) {
                                      ASSERT_EQ(bins.size(), powers.size());
                                      for (std::size_t i = 0; i < bins.size(); ++i) {
                                          ASSERT_LT(bins[i], power.size());
                                          power[bins[i]] = powers[i];
                                          ++visits[bins[i]];
                                      }
                                  });
            ASSERT_EQ(std::count(visits.begin(), visits.end(), 1), static_cast<std::ptrdiff_t>(visits.size()))
                << "every bin once, length " << n;
            double largest = 0.0;
            for (const double p : expected) largest = std::max(largest, p);
            for (std::size_t k = 0; k < power.size(); ++k) {
                ASSERT_NEAR(power[k], expected[k], 1e-9 * expected[k] + 1e-13 * largest)
                    << "length " << n << ", bin " << k << ", lobe " << window.LobeBins();
            }
        }
    }
}

// A record long enough to be made in several batches, against one FFTW
// transform of the whole record windowed sample by sample.
TEST(WindowedPowerSpectrum, ARecordMadeInSeveralBatchesIsTheWholeTransformsOwn) {
    constexpr std::size_t kN = 600000;  // a table of 750 x 800: three batches
    std::mt19937_64 generator(11);
    std::normal_distribution<double> noise(0.0, 2.0);
    std::vector<std::int32_t> codes(kN);
    double sum = 0.0;
    for (std::size_t i = 0; i < kN; ++i) {
        codes[i] = static_cast<std::int32_t>(
            std::lround(30000.0 * std::sin(0.0123456 * static_cast<double>(i)) + noise(generator)));
        sum += codes[i];
    }
    const double mean = sum / static_cast<double>(kN);
    for (const SpectrumWindow& window : {SpectrumWindow::BlackmanHarris7(), SpectrumWindow::Rectangular()}) {
        std::vector<double> data(kN + 2);
        for (std::size_t i = 0; i < kN; ++i) data[i] = codes[i] - mean;
        window.Apply(data.data(), kN);
        auto* spectrum = reinterpret_cast<fftw_complex*>(data.data());
        const FftwPlan plan = MakeFftwPlan(
            [&] { return fftw_plan_dft_r2c_1d(static_cast<int>(kN), data.data(), spectrum, FFTW_ESTIMATE); });
        fftw_execute(plan.get());
        const std::vector<double> power = WindowedPowerSpectrum(codes, mean, window);
        double largest = 0.0;
        for (std::size_t k = 0; k <= kN / 2; ++k)
            largest = std::max(largest, spectrum[k][0] * spectrum[k][0] + spectrum[k][1] * spectrum[k][1]);
        for (std::size_t k = 0; k <= kN / 2; ++k) {
            const double expected = spectrum[k][0] * spectrum[k][0] + spectrum[k][1] * spectrum[k][1];
            ASSERT_NEAR(power[k], expected, 1e-9 * expected + 1e-15 * largest)
                << "bin " << k << ", lobe " << window.LobeBins();
        }
    }
}

}  // namespace

}  // namespace tz4870

namespace tz4870 {

namespace {

// A length splits quickly when its short side is at least 8 and neither
// side has a prime factor above the bound; the longest such length up to n
// is n itself or lies a few codes below it.
TEST(QuickSpectrumLength, IsTheLongestLengthUpToNWhoseTransformSplitsQuickly) {
    const struct {
        std::size_t n;
        std::size_t quick;
    } cases[] = {
        {std::size_t{1} << 20, std::size_t{1} << 20},  // 1024 x 1024
        {40000000, 40000000},                          // 5000 x 8000
        {40000003, 40000000},                          // a prime
        {40000001, 40000000},                          // 53 x 754717: a large prime side
        {40000088, 40000086},                          // 8 x 5000011: the short side alone is not enough
        {1048583, 1048582},                            // a prime just above 2^20
        {64, 64},                                      // 8 x 8
        {63, 0},                                       // no divisor from 8 to its square root below 64
    };
    for (const auto& c : cases) EXPECT_EQ(QuickSpectrumLength(c.n), c.quick) << c.n;
}

}  // namespace

}  // namespace tz4870
