/*
 * Pins the arithmetic behind the displayed numbers with small tables: a mean rounded to a code,
 * the worth of one code in each unit, and the histogram's centre. The last test checks that the
 * lookups between units, identifiers and option words agree in both directions.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "display/DisplayModel.h"

namespace tz4870 {

namespace {

// -0.5 must give -1, where rounding to even or adding a half and flooring would both give 0.
TEST(DisplayModel, DcCodeRoundsHalvesAwayFromZero) {
    const struct {
        double mean;
        std::int32_t code;
    } cases[] = {{2.5, 3},      {-2.5, -3}, {2.4999, 2},   {-2.4999, -2},       {0.0, 0},
                 {-0.4, 0},     {0.49, 0},  {-0.5, -1},    {2047.5, 2048},      {-131072.5, -131073}};
    for (const auto& c : cases) EXPECT_EQ(DisplayModel::DcCode(c.mean), c.code) << c.mean;
}

// Converting a double outside the range of int32 is undefined in C++, so the result has to be
// clamped first.
TEST(DisplayModel, DcCodeOfAnAbsurdMeanStaysDefined) {
    EXPECT_EQ(DisplayModel::DcCode(1e300), INT32_MAX);
    EXPECT_EQ(DisplayModel::DcCode(-1e300), INT32_MIN);
}

// In volts a code is worth reference x span / 2^bits: 4.096 x 1 / 4096 = 0.001. In PPM 2048 of
// 4096 codes are 500000 whatever the span, and counts stay as they are.
TEST(DisplayModel, ScaleFollowsTheUnitsAndTheSpan) {
    const struct {
        DisplayModel model;
        double codes;
        double value;
    } cases[] = {
        {{DisplayUnits::Volts, 4.096, 12, 1.0}, 1, 0.001},
        {{DisplayUnits::Volts, 2.5, 16, 5.0}, 65536, 12.5},
        {{DisplayUnits::Ppm, 4.096, 12, 5.0}, 2048, 500000.0},
        {{DisplayUnits::Counts, 4.096, 20, 4.0}, 7, 7.0},
        // 20 bits with a span of 4: a code is worth 4 x 5 V / 2^20.
        {{DisplayUnits::Volts, 5.0, 20, 4.0}, 1 << 20, 20.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.model.Scale() * c.codes, c.value) << c.model.UnitName();
}

TEST(DisplayModel, HistogramCentresOnTheDcCodeUnlessFixed) {
    EXPECT_EQ(DisplayModel::HistogramCentre(2049, std::nullopt), 2049);
    // A fixed centre wins even when it lies far from the DC code.
    EXPECT_EQ(DisplayModel::HistogramCentre(2049, -131072), -131072);
}

TEST(DisplayUnits, IdentifiersNamesAndOptionsAgree) {
    const struct {
        DisplayUnits units;
        std::int32_t id;
        const char* name;
        const char* option;
    } cases[] = {
        {DisplayUnits::Volts, 1008, "Volts", "volts"},
        {DisplayUnits::Counts, 1009, "ADC Counts", "counts"},
        {DisplayUnits::Ppm, 1010, "PPM", "ppm"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnitsId(c.units), c.id);
        EXPECT_EQ(UnitsFromId(c.id), c.units);
        EXPECT_STREQ(UnitName(c.units), c.name);
        EXPECT_EQ(UnitsFromOption(c.option), c.units);
        EXPECT_STREQ(UnitOption(c.units), c.option);
    }
    EXPECT_EQ(UnitsFromId(4711), std::nullopt);
    // Options match by case, so the display name "Volts" is not accepted for "volts".
    EXPECT_EQ(UnitsFromOption("Volts"), std::nullopt);
    EXPECT_EQ(UnitsFromOption("furlongs"), std::nullopt);
}

}  // namespace

}  // namespace tz4870
