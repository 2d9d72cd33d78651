#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "analysis/HostTimeGaps.h"

namespace tz4870 {

namespace {

// The median of the intervals as sorting a copy of them finds it: the
// figure the gaps are judged by, whatever the intervals hold.
double SortedMedian(const std::vector<double>& seconds) {
    std::vector<double> intervals;
    for (std::size_t i = 1; i < seconds.size(); ++i) intervals.push_back(seconds[i] - seconds[i - 1]);
    std::sort(intervals.begin(), intervals.end());
    return intervals[intervals.size() / 2];
}

TEST(HostTimeGaps, TheMedianIntervalIsTheSortedOnesWithoutACopy) {
    struct Case {
        std::string name;
        std::vector<double> seconds;
    };
    std::mt19937_64 generator(1);
    std::normal_distribution<double> jitter(0.0, 3e-8);
    std::vector<double> jittered;
    std::vector<double> backwards;
    std::vector<double> tied;
    for (int i = 0; i < 10001; ++i) {
        jittered.push_back(i * 1e-6 + jitter(generator));
        // Half the steps go back: negative intervals, and zero ones.
        backwards.push_back((i % 2 == 0 ? i : i - 3) * 1e-3 + (i % 7 == 0 ? 0.0 : 1e-9 * (i % 5)));
        tied.push_back((i / 3) * 0.5);
    }
    const std::vector<Case> cases = {
        {"three samples", {0.0, 1.0, 3.0}},
        {"an even count of intervals", {0.0, 1.0, 3.0, 3.5, 9.0}},
        {"jittered", jittered},
        {"going back and forth", backwards},
        {"many equal", tied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostTimeGaps gaps = FindHostTimeGaps(SampleTimes{c.seconds, 0.0});
        EXPECT_EQ(gaps.medianSeconds, SortedMedian(c.seconds));
    }
    EXPECT_EQ(FindHostTimeGaps(SampleTimes{{}, 1e-3}).gaps, 0U);
}

}  // namespace

}  // namespace tz4870
