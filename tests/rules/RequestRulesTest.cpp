/*
 * Pins the limits that requests must keep: number ranges, named choices, code ranges, durations
 * and the points they give, along with the exit status and Python class that belong to a kind of
 * failure. The rules are shared constants, asked either about a value or about a text, and a
 * refused text gives an empty result. Durations are parsed to seconds while the point count takes
 * milliseconds, so a caller converts in between.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "rules/FailureKind.h"
#include "rules/RequestRules.h"

namespace tz4870 {
namespace {

struct NumberCase {
    const NumberRule* rule;
    double value;
    bool allowed;
};

// A whole rule refuses a fraction rather than cutting it; the ends are
// included unless the rule says otherwise.
TEST(NumberRule, AllowsItsRangeAndOnlyWholeNumbersWhereItMust) {
    // NaN compares false with both ends of a range, so a check that only looks for values below or
    // above the limits would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const NumberCase cases[] = {
        {&rules::kBits, 12, true},
        {&rules::kBits, 20, true},
        {&rules::kBits, 12.5, false},
        {&rules::kBits, 21, false},
        {&rules::kHarmonics, 2.5, false},
        {&rules::kHarmonics, 100, true},
        {&rules::kLogRefVoltage, 0, false},
        {&rules::kLogRefVoltage, 10.5, true},
        {&rules::kRefVoltage, 0, true},
        {&rules::kAnalysisPeriodMs, 0.5, true},
        {&rules::kAnalysisPeriodMs, 0.0005, false},
        {&rules::kLogPeriodMs, 0.5, false},
        {&rules::kLogPoints, 5000001, false},
        {&rules::kCode, 1.5, false},
        {&rules::kSpan, nan, false},
        {&rules::kSpan, INFINITY, false},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(c.rule->Allows(c.value), c.allowed) << c.rule->needs << " " << c.value;
}

TEST(NumberRule, ParsesOnlyTheWholeTextAsANumberItAllows) {
    EXPECT_EQ(rules::kBits.Parse("16"), 16.0);
    // The value would be whole, yet the text is refused: a whole rule judges the spelling too, not
    // only the number it stands for.
    EXPECT_FALSE(rules::kBits.Parse("16.0"));
    EXPECT_FALSE(rules::kBits.Parse(" 16"));
    EXPECT_FALSE(rules::kBits.Parse(""));
    EXPECT_EQ(rules::kAnalysisPeriodMs.Parse("0.2"), 0.2);
    EXPECT_FALSE(rules::kAnalysisPeriodMs.Parse("1ms"));
    EXPECT_FALSE(rules::kLogRefVoltage.Parse("0"));
}

TEST(ChoiceRule, KnowsItsNamesInOrder) {
    EXPECT_EQ(rules::kWindow.Index("bh7"), 0u);
    EXPECT_EQ(rules::kWindow.Index("hann"), 2u);
    EXPECT_FALSE(rules::kWindow.Index("Hann"));
    EXPECT_EQ(rules::kLine.Index("end-point"), 1u);
    EXPECT_FALSE(rules::kInput.Index(""));
}

TEST(CodeRange, IsTwoWholeCodesInOrder) {
    EXPECT_EQ(rules::ParseCodeRange("-5:5"), std::pair(-5, 5));
    EXPECT_EQ(rules::ParseCodeRange("7:7"), std::pair(7, 7));
    EXPECT_FALSE(rules::ParseCodeRange("5:-5"));
    EXPECT_FALSE(rules::ParseCodeRange("1.5:3"));
    EXPECT_FALSE(rules::ParseCodeRange("1:"));
    // Both codes are whole and in order, so the refusal comes from their size alone.
    EXPECT_FALSE(rules::ParseCodeRange("16777217:16777218"));
    EXPECT_TRUE(rules::AllowsCodeRange(1, 3));
    EXPECT_FALSE(rules::AllowsCodeRange(1.5, 3));
    EXPECT_FALSE(rules::AllowsCodeRange(3, 1));
}

TEST(Duration, IsHoursMinutesSecondsEachUpTo60) {
    EXPECT_EQ(rules::ParseDuration("0:1:40"), 100);
    // Each field may reach 60 itself: 60 x 3600 + 60 x 60 + 60 = 219660 seconds.
    EXPECT_EQ(rules::ParseDuration("60:60:60"), rules::kLongestDurationS);
    EXPECT_FALSE(rules::ParseDuration("0:61:0"));
    EXPECT_FALSE(rules::ParseDuration("0:-1:0"));
    EXPECT_FALSE(rules::ParseDuration("1:40"));
    EXPECT_FALSE(rules::ParseDuration("0:1:4.5"));
}

// The command line's and Python's long logs: up to 30 days, the hours
// beyond the dialog's 60.
TEST(Duration, LongLogsTakeUpToThirtyDays) {
    EXPECT_EQ(rules::ParseLongDuration("720:0:0"), rules::kLongestLongDurationS);
    EXPECT_EQ(rules::ParseLongDuration("100:60:60"), 100 * 3600 + 3660);
    // Here the total decides: 720 x 3600 + 1 = 2592001 seconds, one more than the longest.
    EXPECT_FALSE(rules::ParseLongDuration("720:0:1"));
    EXPECT_FALSE(rules::ParseLongDuration("721:0:0"));
    EXPECT_FALSE(rules::ParseLongDuration("0:61:0"));
    // The flag tells whether the log goes to an HDF5 record; the limit holds for text logs, so the
    // count refused with false passes with true.
    EXPECT_EQ(rules::LongLogProblem(rules::kMostTextLogPoints, false), std::nullopt);
    EXPECT_EQ(rules::LongLogProblem(rules::kMostTextLogPoints + 1, false),
              "2147483648 points are more than the 2147483647 a text log can announce; log to an HDF5 record "
              "(.h5)");
    EXPECT_EQ(rules::LongLogProblem(rules::kMostTextLogPoints + 1, true), std::nullopt);
}

TEST(Duration, FillsItsTimeAtThePeriodOrSaysWhyNot) {
    // The dialog's rule: 1 minute 40 at 100 ms is 1000 points.
    EXPECT_EQ(rules::PointsForDuration(100000, 100).points, 1000);
    EXPECT_EQ(rules::PointsForDuration(1500, 100).points, 15);
    // A period of zero has to be caught before the duration is divided by it.
    EXPECT_EQ(rules::PointsForDuration(1000, 0).problem, rules::DurationPoints::Problem::PeriodBelow1Ms);
    // 219660 seconds are 219660000 ms, which at 1 ms a point gives the count quoted in the
    // message.
    const auto tooMany = rules::PointsForDuration(rules::kLongestDurationS * 1000, 1);
    EXPECT_EQ(tooMany.problem, rules::DurationPoints::Problem::TooManyPoints);
    EXPECT_EQ(tooMany.TooManyText(),
              "gives 219660000 points at this period, more than the 5000000 one run can log");
}

TEST(FailureKind, EachKindHasOneExitStatusAndOnePythonClass) {
    EXPECT_EQ(ExitStatusOf(FailureKind::Usage), 2);
    EXPECT_EQ(ExitStatusOf(FailureKind::NoDevice), 3);
    EXPECT_EQ(ExitStatusOf(FailureKind::DeviceReset), 7);
    EXPECT_EQ(ExitStatusOf(FailureKind::File), 8);
    EXPECT_EQ(ExitStatusOf(FailureKind::Analysis), 9);
    EXPECT_STREQ(ClassOf(FailureKind::Usage).pythonClass, "ValueError");
    EXPECT_STREQ(ClassOf(FailureKind::File).pythonClass, "FileError");
    // Comparing addresses demands that ClassOf return the table's own entry and not a copy. It
    // also catches two entries for one kind, as the lookup can give only one of them.
    for (const FailureClass& failure : FailureClasses()) EXPECT_EQ(&ClassOf(failure.kind), &failure);
}

}  // namespace
}  // namespace tz4870
