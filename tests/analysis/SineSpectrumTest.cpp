#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/BinLedger.h"
#include "analysis/SineSpectrum.h"
#include "analysis/SpectrumWindow.h"

namespace tz4870 {

namespace {

// A spectrum with ties where they matter: a noise floor of a few values
// only, two equal largest bins, and an equal pair beside a lobe.
std::vector<double> Spectrum(std::size_t bins) {
    std::mt19937_64 generator(3);
    std::uniform_int_distribution<int> level(1, 4);
    std::vector<double> power(bins);
    for (double& p : power) p = level(generator);
    power[300] = 1e12;  // the tone, far above the floor
    for (std::size_t k = 292; k <= 308; ++k)
        power[k] = std::max(power[k], 1e12 / (1.0 + std::abs(300.0 - k)));
    power[700] = power[900] = 50.0;  // the largest other bin, twice
    return power;
}

// The spectrum as the transform hands it on: in scattered runs.
SineSpectrum Filled(const std::vector<double>& power, std::size_t n, std::vector<SineSpectrum::Range> held,
                    std::size_t runLength) {
    SineSpectrum spectrum(n, std::move(held), runLength);
    std::vector<std::size_t> order(power.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::shuffle(order.begin(), order.end(), std::mt19937_64(5));
    std::vector<double> values;
    for (const std::size_t k : order) values.push_back(power[k]);
    for (std::size_t from = 0; from < order.size(); from += 37) {
        const std::size_t count = std::min<std::size_t>(37, order.size() - from);
        spectrum.Add(std::span(order).subspan(from, count), std::span(values).subspan(from, count));
    }
    return spectrum;
}

// Whatever bins besides the lobes taken are held, the ledger gives the same
// shares and the same rest as with every bin held, the largest other bin
// the first of the largest, and the drawn runs their first largest bins.
TEST(SineSpectrum, KeepsWhatTheLedgerTakesAndSumsTheRest) {
    constexpr std::size_t kN = 2048;
    const std::vector<double> power = Spectrum(kN / 2 + 1);
    const SpectrumWindow window = SpectrumWindow::BlackmanHarris7();
    const auto lobes = [](std::vector<SineSpectrum::Range> more) {
        more.push_back({0, 8});
        more.push_back({292, 308});
        more.push_back({592, 608});
        return more;
    };
    struct Case {
        std::string name;
        std::vector<SineSpectrum::Range> held;
    };
    const std::vector<Case> cases = {
        {"every bin", {{0, kN / 2}}},
        {"the lobes only", lobes({})},
        {"the lobes and the largest others", lobes({{690, 910}})},
        {"overlapping, unordered, beyond N/2", lobes({{1000, 5000}, {295, 320}, {1020, 1030}, {0, 3}})},
    };
    const SineSpectrum whole = Filled(power, kN, {{0, kN / 2}}, 100);
    BinLedger expected(whole, window);
    const BinLedger::Share expectedTone = expected.Take(300.2);
    expected.Take(0.0);
    expected.Take(600.0);
    std::size_t expectedLargest = 0;
    const BinLedger::Share expectedRest = expected.Rest(expectedLargest);
    ASSERT_EQ(expectedLargest, 700U);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SineSpectrum spectrum = Filled(power, kN, c.held, 100);
        EXPECT_EQ(spectrum.Peak(), 300U);
        EXPECT_EQ(spectrum.RunPeaks(), whole.RunPeaks());
        BinLedger ledger(spectrum, window);
        const BinLedger::Share tone = ledger.Take(300.2);
        EXPECT_EQ(tone.power, expectedTone.power);
        EXPECT_EQ(tone.weight, expectedTone.weight);
        ledger.Take(0.0);
        ledger.Take(600.0);
        std::size_t largest = 0;
        const BinLedger::Share rest = ledger.Rest(largest);
        EXPECT_EQ(largest, expectedLargest);
        EXPECT_EQ(ledger.Power(largest), expected.Power(expectedLargest));
        EXPECT_NEAR(rest.power, expectedRest.power, 1e-13 * expectedRest.power);
        EXPECT_EQ(rest.weight, expectedRest.weight);
    }
    const std::vector<SineSpectrum::Range> around = lobes({});
    EXPECT_TRUE(whole.HoldsAll(around));
    const SineSpectrum lobesOnly = Filled(power, kN, around, 100);
    EXPECT_TRUE(lobesOnly.HoldsAll(around));
    const std::vector<SineSpectrum::Range> wider = {{280, 309}};
    EXPECT_FALSE(lobesOnly.HoldsAll(wider));
}

// The first run of the drawn curve starts at bin 1 and the last is cut at
// N/2; a bin neither held nor the largest outside is no figure to give.
TEST(SineSpectrum, RefusesBinsItDidNotKeep) {
    constexpr std::size_t kN = 2048;
    const std::vector<double> power = Spectrum(kN / 2 + 1);
    const SineSpectrum spectrum = Filled(power, kN, {{290, 310}}, 100);
    ASSERT_EQ(spectrum.RunPeaks().size(), 11U);
    const auto firstRun = std::max_element(power.begin() + 1, power.begin() + 101);
    EXPECT_EQ(spectrum.RunPeaks().front().first, static_cast<std::size_t>(firstRun - power.begin()));
    EXPECT_EQ(spectrum.RunPeaks().back().first,
              1001U + static_cast<std::size_t>(std::max_element(power.begin() + 1001, power.end()) -
                                               (power.begin() + 1001)));
    EXPECT_EQ(spectrum.At(700), 50.0);  // the largest outside
    EXPECT_THROW(spectrum.At(900), std::logic_error);
    EXPECT_THROW(spectrum.At(5), std::logic_error);
    BinLedger ledger(spectrum, SpectrumWindow::BlackmanHarris7());
    EXPECT_THROW(ledger.Take(0.0), std::logic_error);
    EXPECT_EQ(ledger.Take(300.0).weight, 34.0);
}

}  // namespace

}  // namespace tz4870
