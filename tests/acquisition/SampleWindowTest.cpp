/*
 * Checks SampleWindow's ring, mean and rounded RMS in two ways: on short sequences with known
 * figures, and against FromScratchWindow, which recomputes both figures at each insertion. The
 * long sequences feed one random stream to both and compare the results bit for bit, so both must
 * be given the same capacity and RMS count before a sample goes in. The remaining tests pin what a
 * new setting or a clearing does to the samples held and to the figures last computed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "acquisition/SampleWindow.h"

namespace tz4870 {

namespace {

// The statistics recomputed from scratch on every insertion, the way the
// window is defined: a shifting vector, the mean over all of it (wide sum),
// the deviation over the last rmsCount samples around their own mean.
class FromScratchWindow {
  public:
    // Both arguments must be at least 1: with 0, Add would erase from an empty vector or divide by
    // zero.
    FromScratchWindow(std::int32_t capacity, std::int32_t rmsCount)
        : capacity(capacity), rmsCount(rmsCount) {}

    // Drops the oldest sample before adding, so the figures cover at most capacity samples with
    // the new one among them. At capacity 1 each sample stands alone: the mean is the sample
    // itself and the RMS is 0.
    void Add(std::int32_t x) {
        if (static_cast<std::int32_t>(samples.size()) == capacity) samples.erase(samples.begin());
        samples.push_back(x);
        long double sum = 0.0L;
        for (double s : samples) sum += s;
        mean = static_cast<double>(sum) / static_cast<double>(samples.size());
        // When fewer than rmsCount samples are held, all of them count: with capacity 50 and
        // rmsCount 256, n grows to 50 and stays there.
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(rmsCount), samples.size());
        double tail = 0.0;
        for (std::size_t i = samples.size() - n; i < samples.size(); ++i) tail += samples[i];
        const double m = tail / static_cast<double>(n);
        double squares = 0.0;
        for (std::size_t i = samples.size() - n; i < samples.size(); ++i) {
            squares += (samples[i] - m) * (samples[i] - m);
        }
        const double deviation = std::sqrt(squares / static_cast<double>(n));
        // Rounds to hundredths with halves going up; adding 0.5 and cutting is enough because a
        // deviation is never negative. 0.125 becomes 12.5 + 0.5 = 13 and so 0.13, while 0.4330
        // becomes 43.80, is cut to 43 and gives 0.43.
        rms = std::trunc(deviation * 100.0 + 0.5) / 100.0;
    }

    std::int32_t capacity;
    // May be changed between insertions, but rms follows only at the next Add.
    std::int32_t rmsCount;
    std::vector<std::int32_t> samples;
    double mean = 0.0;
    double rms = 0.0;
};

struct StatisticsCase {
    std::string name;
    std::vector<std::int32_t> samples;
    std::int32_t rmsCount;
    double mean;
    double rms;
};

// GoogleTest finds this through argument-dependent lookup and prints the name in place of the
// parameter's raw bytes, so it has to stay in the namespace of StatisticsCase.
void PrintTo(const StatisticsCase& c, std::ostream* os) {
    *os << c.name;
}

// Expands pairs of value and times in their order: {{-1, 1}, {0, 126}, {1, 1}} gives 128 samples.
// A negative times would turn into a huge count in the cast.
std::vector<std::int32_t> Repeat(std::vector<std::pair<std::int32_t, int>> runs) {
    std::vector<std::int32_t> out;
    for (auto [value, times] : runs) out.insert(out.end(), static_cast<std::size_t>(times), value);
    return out;
}

class SampleWindowStatistics : public testing::TestWithParam<StatisticsCase> {};

// The mean is allowed a few units in the last place, the RMS none: whole hundredths divided by 100
// give the same double as the two-decimal literal.
TEST_P(SampleWindowStatistics, GivesMeanAndRoundedRms) {
    const auto& c = GetParam();
    SampleWindow window;
    window.SetRmsCount(c.rmsCount);
    for (std::int32_t x : c.samples) window.AddSample(x);
    EXPECT_DOUBLE_EQ(window.Mean(), c.mean);
    EXPECT_EQ(window.RmsNoise(), c.rms);
}

// The closing lambda names the instances; GoogleTest requires such names to be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Examples, SampleWindowStatistics,
    testing::Values(
        StatisticsCase{"OneStepUp", {0, 0, 0, 1}, 64, 0.25, 0.43},
        StatisticsCase{"FewerThanRmsCountUsesAll", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 64, 5.5, 2.87},
        StatisticsCase{"AllEqual", {2048, 2048, 2048}, 64, 2048, 0.0},
        StatisticsCase{"RmsOnlyOverLastSamples", {100, 0, 0, 0, 0}, 4, 20, 0.0},
        // One code either side of 126 zeros: deviation exactly 0.125.
        StatisticsCase{"ExactEighthRoundsUp", Repeat({{-1, 1}, {0, 126}, {1, 1}}), 128, 0.0, 0.13},
        // 51 zeros, two ones and a two: deviation 0.3249987, just below the half.
        StatisticsCase{"BelowHalfHundredthRoundsDown", Repeat({{0, 51}, {1, 2}, {2, 1}}), 64, 4.0 / 54, 0.32},
        // 57 zeros, 6 ones and a two: deviation exactly 0.375.
        StatisticsCase{"WholeCodesOnRoundingBoundary", Repeat({{5, 57}, {6, 6}, {7, 1}}), 64, 5.125, 0.38},
        StatisticsCase{"TwentyBitExtremes", {-524288, 524287}, 64, -0.5, 524287.5}),
    [](const auto& info) { return info.param.name; });

// Relies on the default capacity of 1000: the 1001st sample pushes out the 1, and 2 to 1001
// average 501.5.
TEST(SampleWindow, DropsTheOldestWhenFull) {
    SampleWindow window;
    for (int i = 1; i <= 1001; ++i) window.AddSample(i);
    const auto samples = window.CopySamples();
    ASSERT_EQ(samples.size(), 1000u);
    EXPECT_EQ(samples.front(), 2);
    EXPECT_EQ(samples.back(), 1001);
    EXPECT_DOUBLE_EQ(window.Mean(), 501.5);
}

TEST(SampleWindow, ANewRmsCountAppliesToTheSamplesHeld) {
    SampleWindow window;
    for (std::int32_t x : {10, 20, 30, 31}) window.AddSample(x);
    // Must act without a new sample: 30 and 31 each lie 0.5 from their mean of 30.5.
    window.SetRmsCount(2);
    EXPECT_EQ(window.RmsNoise(), 0.5);
    window.SetRmsCount(64);
    EXPECT_EQ(window.RmsNoise(), 8.53);  // sqrt(72.6875), rounded as the window rounds it
    window.AddSample(32);
    window.SetRmsCount(2);
    EXPECT_EQ(window.RmsNoise(), 0.5);
}

TEST(SampleWindow, ClearAndSetCapacityEmptyButKeepTheStatistics) {
    SampleWindow window;
    window.SetRmsCount(3);
    for (std::int32_t x : {10, 20, 30}) window.AddSample(x);
    const double mean = window.Mean();
    const double rms = window.RmsNoise();

    window.Clear();
    EXPECT_TRUE(window.CopySamples().empty());
    EXPECT_EQ(window.Mean(), mean);
    EXPECT_EQ(window.RmsNoise(), rms);
    EXPECT_EQ(window.Capacity(), 1000);

    // These replace the kept figures, so the 1.5 checked below shows that SetCapacity empties the
    // window without resetting the mean.
    for (std::int32_t x : {1, 2}) window.AddSample(x);
    window.SetCapacity(5);
    EXPECT_EQ(window.Count(), 0);
    EXPECT_EQ(window.Capacity(), 5);
    EXPECT_EQ(window.RmsCount(), 3);
    EXPECT_DOUBLE_EQ(window.Mean(), 1.5);

    // The first sample after an emptying has to count alone; anything left in the running sums
    // would pull the mean away from 7.
    window.AddSample(7);
    EXPECT_EQ(window.CopySamples(), std::vector<std::int32_t>{7});
    EXPECT_EQ(window.Mean(), 7);
    EXPECT_EQ(window.RmsNoise(), 0);
}

// A refused capacity must also leave the one in force unchanged.
TEST(SampleWindow, RefusesAnEmptyCapacity) {
    SampleWindow window;
    EXPECT_THROW(window.SetCapacity(0), std::invalid_argument);
    EXPECT_THROW(window.SetCapacity(-5), std::invalid_argument);
    EXPECT_EQ(window.Capacity(), 1000);
}

// Every insertion of long sequences against the from-scratch recomputation,
// bit for bit, across the shapes that stress the running sums: the window
// wrapping, an RMS range larger than the window, rmsCount changed between
// insertions, large DC with small noise, codes near the ends of 32 bits.
struct SequenceCase {
    std::string name;
    std::int32_t capacity;
    std::int32_t rmsCount;
    int length;
    std::function<std::int32_t(std::mt19937&)> next;
};

void PrintTo(const SequenceCase& c, std::ostream* os) {
    *os << c.name;
}

class SampleWindowMatchesFromScratch : public testing::TestWithParam<SequenceCase> {};

TEST_P(SampleWindowMatchesFromScratch, OnEveryInsertion) {
    const auto& c = GetParam();
    std::mt19937 random(12345);
    SampleWindow window;
    window.SetCapacity(c.capacity);
    window.SetRmsCount(c.rmsCount);
    FromScratchWindow reference(c.capacity, c.rmsCount);
    for (int i = 0; i < c.length; ++i) {
        // The case is picked by its name, so renaming it would silently end the changes. Both
        // sides get the same count, from 2 to 301, at insertion 0 and at every 97th after it.
        if (c.name == "RmsCountChanges" && i % 97 == 0) {
            const std::int32_t rmsCount = 2 + static_cast<std::int32_t>(random() % 300);
            window.SetRmsCount(rmsCount);
            reference.rmsCount = rmsCount;
        }
        const std::int32_t x = c.next(random);
        window.AddSample(x);
        reference.Add(x);
        // Stops at the first insertion that differs, so the message tells where the two part.
        ASSERT_EQ(window.Mean(), reference.mean) << "insertion " << i;
        ASSERT_EQ(window.RmsNoise(), reference.rms) << "insertion " << i;
    }
    EXPECT_EQ(window.CopySamples(), reference.samples);
}

// The result must fit 32 bits before the cast. The cases nearest the limits keep about 3600 codes
// of room, some 18 sigma at a sigma of 200.
std::int32_t Gaussian(std::mt19937& random, double mean, double sigma) {
    return static_cast<std::int32_t>(std::round(std::normal_distribution<double>(mean, sigma)(random)));
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, SampleWindowMatchesFromScratch,
    testing::Values(
        SequenceCase{"TwelveBitNoise", 1000, 64, 5000, [](auto& r) { return Gaussian(r, 2048, 1.5); }},
        SequenceCase{"LargeWindowWideRms", 3000, 256, 8000, [](auto& r) { return Gaussian(r, -70000, 40); }},
        SequenceCase{"RmsLargerThanWindow", 50, 256, 2000, [](auto& r) { return Gaussian(r, 10, 3); }},
        SequenceCase{"CapacityOne", 1, 64, 200, [](auto& r) { return Gaussian(r, 0, 1000); }},
        SequenceCase{"RmsCountChanges", 500, 64, 4000, [](auto& r) { return Gaussian(r, 300000, 0.7); }},
        SequenceCase{"FarFromZero", 400, 256, 3000, [](auto& r) { return Gaussian(r, 2147480000.0, 200); }},
        SequenceCase{"FarBelowZero", 400, 256, 3000, [](auto& r) { return Gaussian(r, -2147480000.0, 200); }},
        SequenceCase{"FewDistinctCodes", 200, 64, 20000,
                     [](auto& r) { return static_cast<std::int32_t>(r() % 3); }}),
    [](const auto& info) { return info.param.name; });

TEST(SubtractDc, RemovesTheValueFromEverySample) {
    EXPECT_TRUE(SubtractDc({}, 5.0).empty());
    EXPECT_EQ(SubtractDc({2047, 2048, 2050}, 2048), (std::vector<double>{-1, 0, 2}));
}

}  // namespace

}  // namespace tz4870
