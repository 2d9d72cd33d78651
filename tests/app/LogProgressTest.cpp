/*
 * Checks how a logging run's progress is computed: the estimate of the time left, and the line of
 * text that shows it.
 */
#include <gtest/gtest.h>

#include "app/LogProgress.h"

namespace tz4870 {

namespace {

using std::chrono::milliseconds;

// With no point written yet, the estimate is the total times the period, and elapsed time is not
// taken off it. Once points are written the measured pace counts: 120 ms times the 750 points left
// is 90000 ms. The last row passes 32 bits.
TEST(LogProgress, TimeLeftFromThePeriodUntilThePaceIsKnown) {
    const struct {
        std::int64_t written, total;
        milliseconds elapsed;
        std::int32_t period;
        milliseconds expected;
    } cases[] = {
        {0, 1000, milliseconds(0), 100, milliseconds(100000)},
        {0, 1000, milliseconds(500), 100, milliseconds(100000)},
        // Measured: 250 points in 30 s is 120 ms a point, period or not.
        {250, 1000, milliseconds(30000), 100, milliseconds(90000)},
        {250, 1000, milliseconds(30000), 0, milliseconds(90000)},
        {0, 1000, milliseconds(0), 0, milliseconds(0)},
        {1000, 1000, milliseconds(120000), 100, milliseconds(0)},
        // More written than announced cannot happen in a run, but must not go negative.
        {1200, 1000, milliseconds(120000), 100, milliseconds(0)},
        {0, 5000000, milliseconds(0), 1000, milliseconds(5000000000LL)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.written << " of " << c.total);
        EXPECT_EQ(LogProgress::TimeLeft(c.written, c.total, c.elapsed, c.period), c.expected);
    }
}

// Hours are not folded into days: 5000000 s is 1388 h with 3200 s over, which is 53:20. Rounding
// up keeps 0:00:00 for a run with no time left.
TEST(LogProgress, TextRoundsTheTimeUpToWholeSeconds) {
    EXPECT_EQ(LogProgress::Text(120, 1000, milliseconds(88000)), "120 of 1000 points, 0:01:28 left");
    EXPECT_EQ(LogProgress::Text(999, 1000, milliseconds(1)), "999 of 1000 points, 0:00:01 left");
    EXPECT_EQ(LogProgress::Text(1000, 1000, milliseconds(0)), "1000 of 1000 points, 0:00:00 left");
    EXPECT_EQ(LogProgress::Text(0, 5000000, milliseconds(5000000000LL)),
              "0 of 5000000 points, 1388:53:20 left");
}

}  // namespace

}  // namespace tz4870
