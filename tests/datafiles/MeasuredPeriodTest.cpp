/*
 * Checks the sample period measured from the times in a list of files. Each case describes its
 * files as pieces with evenly spaced times, the test writes them in order, and the result is
 * compared with the case's period. The expected value is the time covered within the files divided
 * by the number of intervals within them, so a file of n samples counts n - 1 times and gaps
 * between files count for nothing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "datafiles/HdfRecordWriter.h"
#include "datafiles/MeasuredPeriod.h"
#include "tests/datafiles/TempFolder.h"

namespace tz4870 {

namespace {

// Sample i gets the time firstNs + i * stepNs; without times both are ignored.
struct Piece {
    std::size_t codes;
    std::int64_t firstNs;
    std::int64_t stepNs;
    bool withTimes = true;
};

struct PeriodCase {
    std::string name;
    std::vector<Piece> files;
    // In milliseconds, while the pieces are in nanoseconds; empty where no period can be told.
    std::optional<double> periodMs;
};

void WriteRecord(const std::filesystem::path& path, const Piece& piece) {
    RecordInfo info;
    info.part = "TZ48016C-6";
    info.bits = 16;
    HdfRecordWriter writer(path, info, piece.withTimes);
    // The value of the codes plays no part in the period.
    std::vector<std::int32_t> codes(piece.codes, 1234);
    std::vector<std::int64_t> times;
    if (piece.withTimes) {
        for (std::size_t i = 0; i < piece.codes; ++i)
            times.push_back(piece.firstNs + static_cast<std::int64_t>(i) * piece.stepNs);
    }
    writer.Append(codes, times, true);
}

class MeasuredPeriodTest : public testing::TestWithParam<PeriodCase> {};

TEST_P(MeasuredPeriodTest, IsTheMeanIntervalWithinEachFile) {
    TempFolder folder;
    std::vector<std::filesystem::path> paths;
    for (const Piece& piece : GetParam().files) {
        // The name is made before the path is added, so the files are run_0.h5, run_1.h5 and so
        // on.
        paths.push_back(folder / ("run_" + std::to_string(paths.size()) + ".h5"));
        WriteRecord(paths.back(), piece);
    }
    const std::optional<double> period = MeasuredPeriodMs(paths);
    // Stops here on a mismatch, so neither optional is read below while empty.
    ASSERT_EQ(period.has_value(), GetParam().periodMs.has_value());
    if (period) {
        EXPECT_NEAR(*period, *GetParam().periodMs, 1e-12);
    }
}

constexpr std::int64_t kDayNs = 86'400'000'000'000;

// The logs a day apart give (49.9 + 449.7) / 1998, about 0.25 ms: longer files weigh more. One
// file without times leaves the whole set without a period, as do times that stand still or go
// back. The names go to GoogleTest, which takes letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Records, MeasuredPeriodTest,
    testing::Values(PeriodCase{"OneRun", {{1000, 5'000'000, 200'000}}, 0.2},
                    // Cut from one run: the seam's interval is no file's.
                    PeriodCase{"RotatedSet", {{600, 0, 150'000}, {400, 600 * 150'000, 150'000}}, 0.15},
                    PeriodCase{"SeparateLogsADayApart",
                               {{500, 0, 100'000}, {1500, kDayNs, 300'000}},
                               (499 * 0.1 + 1499 * 0.3) / 1998},
                    PeriodCase{"OneSampleFilesAddNothing", {{1, 7, 1}, {300, 0, 250'000}}, 0.25},
                    PeriodCase{"OnlyOneSample", {{1, 7, 1}}, std::nullopt},
                    PeriodCase{"WithoutTimes", {{1000, 0, 0, false}}, std::nullopt},
                    PeriodCase{"OneFileWithoutTimes", {{1000, 0, 1000}, {10, 0, 0, false}}, std::nullopt},
                    PeriodCase{"TimesStandingStill", {{1000, 42, 0}}, std::nullopt},
                    PeriodCase{"TimesGoingBack", {{1000, 1'000'000'000, -1000}}, std::nullopt}),
    [](const testing::TestParamInfo<PeriodCase>& info) { return info.param.name; });

TEST(MeasuredPeriod, ATextFileHasNoTimes) {
    TempFolder folder;
    WriteRecord(folder / "run.h5", {100, 0, 1000});
    // run.adc is never written, so its name must be enough to give no period instead of an error,
    // although run.h5 alone has one.
    EXPECT_EQ(MeasuredPeriodMs({folder / "run.h5", folder / "run.adc"}), std::nullopt);
}

}  // namespace

}  // namespace tz4870
