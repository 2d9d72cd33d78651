/*
 * Pins down the packed layout of a Color and the rounding and limits of Blend, using exact channel
 * values.
 */
#include <gtest/gtest.h>

#include "plot/Color.h"

namespace tz4870 {

namespace {

TEST(Color, PackedValueHasRedInTheLowByte) {
    const Color c(0x12, 0x34, 0x56);
    EXPECT_EQ(c.value, 0x563412u);
    // The top byte, 0xFF here, is dropped.
    EXPECT_EQ(Color::FromValue(0xFF563412u), c);
    EXPECT_EQ(Color(0, 255, 255).value, 16776960u);
    EXPECT_EQ(Color(0, 32, 96).value, 6299648u);
}

struct BlendCase {
    Color self;
    Color other;
    double t;
    Color expected;
};

// The weight t belongs to the colour being changed: 1 keeps it, 0 gives the other. In the last
// case red is 255 * 0.25 = 63.75, cut to 63.
TEST(Color, BlendTruncatesEachChannelAndClampsT) {
    const BlendCase cases[] = {
        {{128, 128, 128}, {0, 0, 0}, 0.5, {64, 64, 64}},
        {{64, 64, 64}, {255, 255, 255}, 0.5, {159, 159, 159}},
        {{10, 20, 30}, {110, 120, 130}, 1.0, {10, 20, 30}},
        {{10, 20, 30}, {110, 120, 130}, 0.0, {110, 120, 130}},
        {{10, 20, 30}, {110, 120, 130}, 7.0, {10, 20, 30}},
        {{10, 20, 30}, {110, 120, 130}, -3.0, {110, 120, 130}},
        {{255, 0, 1}, {0, 255, 0}, 0.25, {63, 191, 0}},
    };
    for (const BlendCase& c : cases) {
        Color blended = c.self;
        blended.Blend(c.other, c.t);
        EXPECT_EQ(blended, c.expected) << c.t;
        EXPECT_EQ(blended.value, c.expected.value);
    }
}

}  // namespace

}  // namespace tz4870
