/*
 * Checks LogDuration in both directions: points and a period in milliseconds into hours, minutes
 * and seconds, and a time back into points.
 */
#include <gtest/gtest.h>

#include "datafiles/LogDuration.h"

namespace tz4870 {

namespace {

TEST(LogDuration, SplitsThePointsTimesThePeriod) {
    struct Case {
        std::int32_t points;
        std::int32_t period;
        std::int32_t hours, minutes, seconds;
    };
    // 5000000 points at 1000 ms are 5000000000 ms, more than 32 bits hold, so the product needs a
    // wider type.
    const Case cases[] = {
        {1000, 100, 0, 1, 40}, {100, 100, 0, 0, 10},    {0, 100, 0, 0, 0},
        {999, 1, 0, 0, 0},     {36000, 1000, 10, 0, 0}, {5000000, 1000, 1388, 53, 20},
    };
    for (const auto& c : cases) {
        const auto d = LogDuration::OfPoints(c.points, c.period);
        EXPECT_EQ(d.hours, c.hours) << c.points << " x " << c.period;
        EXPECT_EQ(d.minutes, c.minutes) << c.points << " x " << c.period;
        EXPECT_EQ(d.seconds, c.seconds) << c.points << " x " << c.period;
    }
}

TEST(LogDuration, TurnsATimeIntoPointsTruncating) {
    EXPECT_EQ((LogDuration{0, 1, 40}.Points(100)), 1000);
    EXPECT_EQ((LogDuration{0, 0, 1}.Points(300)), 3);
    // Fields of 60 are accepted: 216000 + 3600 + 60 = 219660 seconds.
    EXPECT_EQ((LogDuration{60, 60, 60}.Points(1)), 219660000);
    EXPECT_EQ((LogDuration{0, 0, 0}.Points(5)), 0);
    // A zero period gives no value instead of a division by zero.
    EXPECT_EQ((LogDuration{0, 1, 0}.Points(0)), std::nullopt);
}

}  // namespace

}  // namespace tz4870
