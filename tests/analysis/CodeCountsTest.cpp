/*
 * Compares CodeCounts with counts taken afresh from a plain deque after every push, then checks
 * clearing and changes of capacity.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <map>

#include "analysis/CodeCounts.h"

namespace tz4870 {

namespace {

// The counts must follow a window of their capacity as it fills, slides and
// is emptied, whatever codes pass through it (the extremes of 32 bits too).
TEST(CodeCounts, FollowTheWindowAsItFillsAndSlides) {
    CodeCounts counts;
    counts.SetCapacity(50);
    std::deque<std::int32_t> window;
    std::uint64_t state = 1;
    for (int i = 0; i < 400; ++i) {
        // A generator with a fixed start, wrapping at 64 bits, repeats the same codes in each run;
        // its high bits are used because the low ones have short periods.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const auto pick = static_cast<std::int32_t>((state >> 33) % 15);
        // Picks 0 to 12 become the codes -6 to 6.
        const std::int32_t code = pick == 13 ? INT32_MIN : pick == 14 ? INT32_MAX : pick - 6;
        counts.Push(code);
        window.push_back(code);
        if (window.size() > 50) window.pop_front();
        std::map<std::int32_t, std::int32_t> expected;
        for (std::int32_t c : window) ++expected[c];
        // Equality of the maps also demands that a code whose last sample has left is removed, not
        // kept at 0.
        ASSERT_EQ(counts.Codes(), expected) << i;
        ASSERT_EQ(counts.Count(), static_cast<std::int32_t>(window.size()));
    }
    counts.Clear();
    EXPECT_TRUE(counts.Codes().empty());
    EXPECT_EQ(counts.Count(), 0);
    counts.Push(3);
    EXPECT_EQ(counts.Codes(), (std::map<std::int32_t, std::int32_t>{{3, 1}}));
}

TEST(CodeCounts, ANewCapacityEmptiesThemAndBoundsTheWindow) {
    CodeCounts counts;
    for (std::int32_t code : {4, 4, 5}) counts.Push(code);
    // The capacity starts at 1, so only the last code remains.
    EXPECT_EQ(counts.Codes(), (std::map<std::int32_t, std::int32_t>{{5, 1}}));
    counts.SetCapacity(2);
    EXPECT_EQ(counts.Count(), 0);
    for (std::int32_t code : {7, 8, 9}) counts.Push(code);
    EXPECT_EQ(counts.Codes(), (std::map<std::int32_t, std::int32_t>{{8, 1}, {9, 1}}));
    // A capacity of 0 is raised to 1, not refused.
    counts.SetCapacity(0);
    EXPECT_EQ(counts.Capacity(), 1);
}

}  // namespace

}  // namespace tz4870
