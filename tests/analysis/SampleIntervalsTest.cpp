/*
 * Builds lists of nanosecond timestamps by hand and checks the rate, spread, extremes and gap
 * count that MeasureSampleIntervals derives from them, in hertz and seconds. Each test makes its
 * own list, so none depends on another. The last one covers lists that yield no rate.
 */
#include <gtest/gtest.h>

#include <vector>

#include "analysis/SampleIntervals.h"

namespace tz4870 {

namespace {

TEST(SampleIntervals, GiveTheRateAndTheJitterOfTheTimestamps) {
    // Intervals alternating 9 ms and 11 ms from an arbitrary start: 100 Hz,
    // 1 ms of jitter.
    std::vector<std::int64_t> times{123456789012};
    for (int i = 0; i < 1000; ++i) times.push_back(times.back() + (i % 2 ? 11'000'000 : 9'000'000));
    const SampleIntervals intervals = MeasureSampleIntervals(times);
    EXPECT_EQ(intervals.intervals, 1000);
    EXPECT_DOUBLE_EQ(intervals.sampleRateHz, 100.0);
    EXPECT_DOUBLE_EQ(intervals.meanSeconds, 0.01);
    // Each interval lies 1 ms from the mean, so the root mean square over all 1000 is 1 ms;
    // dividing by 999 would give about 1.0005 ms.
    EXPECT_NEAR(intervals.jitterSeconds, 0.001, 1e-15);
    EXPECT_DOUBLE_EQ(intervals.shortestSeconds, 0.009);
    EXPECT_DOUBLE_EQ(intervals.longestSeconds, 0.011);
}

TEST(SampleIntervals, OfEvenTimestampsHaveNoJitter) {
    std::vector<std::int64_t> times;
    for (std::int64_t i = 0; i < 50; ++i) times.push_back(i * 250'000);
    const SampleIntervals intervals = MeasureSampleIntervals(times);
    EXPECT_DOUBLE_EQ(intervals.sampleRateHz, 4000.0);
    EXPECT_EQ(intervals.jitterSeconds, 0.0);
}

// A missed sample doubles one interval, a stall lengthens one more; the
// host's scatter of a tenth of an interval is no gap.
TEST(SampleIntervals, CountTheGapsInTheHostTimes) {
    std::vector<std::int64_t> times{0};
    for (int i = 1; i < 1000; ++i) {
        // The remainder term runs through -1, 0 and 1: ordinary intervals are 0.9, 1.0 or 1.1 ms.
        std::int64_t interval = 1'000'000 + (i % 3 - 1) * 100'000;
        if (i == 300) interval = 2'000'000;
        if (i == 700) interval = 50'000'000;
        times.push_back(times.back() + interval);
    }
    const SampleIntervals intervals = MeasureSampleIntervals(times);
    EXPECT_EQ(intervals.gaps, 2);
    EXPECT_DOUBLE_EQ(intervals.longestSeconds, 0.05);
    // Stamps 0 to 299 remain; the doubled interval ends at stamp 300, so both gaps go.
    times.resize(300);
    EXPECT_EQ(MeasureSampleIntervals(times).gaps, 0);
}

TEST(SampleIntervals, NeedTwoDistinctTimestampsForARate) {
    EXPECT_EQ(MeasureSampleIntervals(std::vector<std::int64_t>{}).intervals, 0);
    EXPECT_EQ(MeasureSampleIntervals(std::vector<std::int64_t>{5}).sampleRateHz, 0.0);
    // Two intervals of zero length: their mean is 0, so a rate cannot be its reciprocal.
    const SampleIntervals same = MeasureSampleIntervals(std::vector<std::int64_t>{7, 7, 7});
    EXPECT_EQ(same.intervals, 2);
    EXPECT_EQ(same.sampleRateHz, 0.0);
    EXPECT_EQ(same.jitterSeconds, 0.0);
}

}  // namespace

}  // namespace tz4870
