/*
 * Pins down where axis ticks fall and how they are labelled. ComputeTicks is driven by a table of
 * axis sizes, ranges, scales and zooms, with separate tests for input that gives no ticks and for
 * extreme zoom. FormatSiValue is checked on single numbers and AxisLabels on whole lists, because
 * the two choose their prefixes differently. DecadeTicks covers axes whose positions are powers of
 * ten.
 */
#include <gtest/gtest.h>

#include <limits>

#include "plot/Ticks.h"

namespace tz4870 {

namespace {

// The first seven fields after the name are the arguments of ComputeTicks in order. An empty
// labels list means that the labels are not checked, whereas the values are compared in each case.
struct TickCase {
    const char* name;
    std::int32_t pixels;
    std::int32_t labelSize;
    bool volts;
    double min;
    double max;
    double scale;
    double zoom;
    std::vector<double> values;
    std::vector<std::string> labels;
};

class ComputeTicksCases : public ::testing::TestWithParam<TickCase> {};

TEST_P(ComputeTicksCases, GivesValuesAndLabels) {
    const TickCase& c = GetParam();
    const TickSet ticks = ComputeTicks(c.pixels, c.labelSize, c.volts, c.min, c.max, c.scale, c.zoom);
    ASSERT_EQ(ticks.count, static_cast<std::int32_t>(c.values.size()));
    // The count and the list length are asserted separately, since the loop below indexes by the
    // expected length.
    ASSERT_EQ(ticks.values.size(), c.values.size());
    for (std::size_t i = 0; i < c.values.size(); ++i) EXPECT_NEAR(ticks.values[i], c.values[i], 1e-9) << i;
    if (!c.labels.empty()) {
        EXPECT_EQ(ticks.labels, c.labels);
    }
}

// Each value is multiplied out rather than added up, so rounding errors do not build up along the
// list. Range(0, 85, 13) ends at 12 * 85 = 1020, the first multiple of 85 that reaches the maximum
// of 1000.
std::vector<double> Range(double from, double step, int count) {
    std::vector<double> v;
    for (int i = 0; i < count; ++i) v.push_back(from + i * step);
    return v;
}

// Values are in data units while round steps are sought in the scaled unit. In the PPM case a step
// of 409.6 times 1000000 / 4096 is 100000, and the eleventh tick, 4096, covers the maximum of
// 4000. In the Symmetric case 100 / 10 gives ten steps, and 32 / 10 = 3.2 goes up to 4. The names
// become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Ticks, ComputeTicksCases,
    ::testing::Values(
        // q 6, n 6, raw step 166.7 rounds up to 200.
        TickCase{"Counts",
                 400,
                 60,
                 false,
                 0,
                 1000,
                 1,
                 1,
                 Range(0, 200, 6),
                 {"0", "200", "400", "600", "800", "1k"}},
        // 62500 / 6 millionths round up to 15000: 240 codes a step.
        TickCase{"Volts",
                 400,
                 60,
                 true,
                 0,
                 1000,
                 0.0000625,
                 1,
                 Range(0, 240, 6),
                 {"0", "15m", "30m", "45m", "60m", "75m"}},
        // n 12 at zoom 2: 83.3 rounds to 85.
        TickCase{"Zoomed", 400, 60, false, 0, 1000, 1, 2, Range(0, 85, 13), {}},
        TickCase{"Symmetric", 100, 10, false, -16, 16, 1, 1, Range(-16, 4, 9), {}},
        // At most 20 steps at zoom 1.
        TickCase{"AtMostTwenty", 1000, 10, false, 0, 20, 1, 1, Range(0, 2, 11), {}},
        // Ticks start at or below the minimum and end at or above the maximum.
        TickCase{"Outside", 100, 10, false, -3, 17, 1, 1, Range(-4, 4, 7), {}},
        TickCase{"Degenerate", 400, 60, false, 5, 5, 1, 1, Range(5, 1, 1), {"5"}},
        TickCase{"DegenerateBetween", 400, 60, false, 5.5, 5.5, 1, 1, Range(5, 1, 2), {"5", "6"}},
        // A label wider than the axis still gives one step.
        TickCase{"NarrowAxis", 30, 60, false, 0, 7, 1, 1, Range(0, 10, 2), {"0", "10"}},
        // Steps between 95 and 100 become 100; above 100 multiples of 50 ...
        TickCase{"NinetySeven", 10, 10, false, 0, 97, 1, 1, Range(0, 100, 2), {"0", "100"}},
        TickCase{"HundredFifty", 10, 10, false, 0, 120, 1, 1, Range(0, 150, 2), {"0", "150"}},
        TickCase{"PPM", 100, 10, false, 0, 4000, 1000000.0 / 4096, 1, Range(0, 409.6, 11), {}}),
    [](const auto& info) { return info.param.name; });

// A scale of zero, an infinite maximum and a minimum above the maximum each give an empty set
// rather than an endless or meaningless one.
TEST(ComputeTicks, UnexpressibleStepGivesNoTicks) {
    EXPECT_EQ(ComputeTicks(400, 60, true, -16, 16, 0.0, 1).count, 0);
    EXPECT_EQ(ComputeTicks(400, 60, false, 0, std::numeric_limits<double>::infinity(), 1, 1).count, 0);
    EXPECT_EQ(ComputeTicks(400, 60, false, 16, -16, 1, 1).count, 0);
}

// More zoom means more ticks, so a zoom of 1e12 would ask for far more than memory can hold. The
// test fixes bounds and not an exact count.
TEST(ComputeTicks, DeepZoomStaysBounded) {
    const TickSet ticks = ComputeTicks(400, 10, false, 0, 1000, 1, 1e12);
    EXPECT_GT(ticks.count, 1000);
    EXPECT_LE(ticks.count, 100003);
}

struct SiCase {
    double x;
    const char* text;
};

// The prefix is chosen before the digits are rounded, so 999.9999 becomes 1000 while 1000 itself
// becomes 1k. Magnitudes below 1e-12 read as 0, and 1e13 of either sign reads as >9T.
TEST(FormatSiValue, PrefixesAndSixSignificantDigits) {
    const SiCase cases[] = {
        {0.0005, "500\u03BC"},   {0.125, "125m"},  {1, "1"},           {1500, "1.5k"},
        {-2500, "-2.5k"},        {2.5e-7, "250n"}, {1e-13, "0"},       {-1e-13, "0"},
        {1e13, ">9T"},           {-1e13, ">9T"},   {999.9999, "1000"}, {1000, "1k"},
        {123456789, "123.457M"}, {3e-12, "3p"},    {1e-12, "1p"},      {9e12, "9T"},
        {0.015, "15m"},
    };
    for (const SiCase& c : cases) EXPECT_EQ(FormatSiValue(c.x), c.text) << c.x;
}

}  // namespace

// Unlike FormatSiValue, a list ending in 1000 keeps plain numbers and does not switch to 1k, and
// 1e14 is written out as 100T. The prefix follows the largest value, so 0.0025 beside 0.02 is
// 2.5m. A list of zeros and an empty list must work too, although they offer no largest value to
// choose from.
TEST(AxisLabels, OnePrefixPerAxisChosenFromTheLargestValue) {
    using Labels = std::vector<std::string>;
    const struct {
        std::vector<double> values;
        Labels labels;
    } cases[] = {
        {{0, 200, 400, 600, 800, 1000}, {"0", "200", "400", "600", "800", "1000"}},
        {{0, 5000, 10000, 15000}, {"0", "5k", "10k", "15k"}},
        // Steps added up land a hair off the round values and off zero.
        {{-0.0010000000000000002, -0.0005, 8.7e-19, 0.0005, 0.0009999999999999998},
         {"-1000\u03BC", "-500\u03BC", "0", "500\u03BC", "1000\u03BC"}},
        {{-0.02, -0.0175, 0.0025, 0.02}, {"-20m", "-17.5m", "2.5m", "20m"}},
        {{0, 2.5e-7, 5e-7}, {"0", "250n", "500n"}},
        {{0, 15, 30, 195}, {"0", "15", "30", "195"}},
        {{0, 0}, {"0", "0"}},
        {{1e14, 2e14}, {"100T", "200T"}},
        {{}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AxisLabels(c.values), c.labels) << ::testing::PrintToString(c.labels);
}

// The range and the values are exponents of ten, while the labels show the powers. From -1.3 to
// 2.7 the whole exponents are -1, 0, 1 and 2, labelled 100m, 1, 10 and 100.
TEST(DecadeTicks, WholeDecadesLabelledWithTheirValues) {
    const TickSet ticks = DecadeTicks(-1.3, 2.7, 10);
    EXPECT_EQ(ticks.values, (std::vector<double>{-1, 0, 1, 2}));
    EXPECT_EQ(ticks.labels, (std::vector<std::string>{"100m", "1", "10", "100"}));
    EXPECT_EQ(ticks.count, 4);
    EXPECT_EQ(DecadeTicks(-4, -2, 10).labels, (std::vector<std::string>{"100\u03BC", "1m", "10m"}));
    EXPECT_EQ(DecadeTicks(0.2, 0.8, 10).count, 0) << "no decade inside";
    EXPECT_EQ(DecadeTicks(1, std::numeric_limits<double>::infinity(), 10).count, 0);
    // Thinned to what the axis has room for, never below two.
    const struct {
        // Thinning counts from exponent 0 and not from the low end of the axis: with room for four
        // of the eight decades, every second one is kept as -2, 0, 2, 4 and not as -3, -1, 1, 3.
        std::int32_t most;
        std::vector<double> values;
    } cases[] = {
        {20, {-3, -2, -1, 0, 1, 2, 3, 4}},
        {4, {-2, 0, 2, 4}},
        {3, {0}},
        {0, {0}},
    };
    for (const auto& c : cases) EXPECT_EQ(DecadeTicks(-3, 4, c.most).values, c.values) << c.most;
}

}  // namespace tz4870
