/*
 * Checks that a run split over numbered files loses, repeats and reorders nothing, and how those
 * files are named and found again. Feed sends codes that equal their index, one millisecond apart,
 * so the place of a seam can be worked out for a limit in codes as well as one in time. The files
 * are read back through CodesOf, after the writer is gone, and compared with the sizes each case
 * expects.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "datafiles/HdfRecordReader.h"
#include "datafiles/RecordLoad.h"
#include "datafiles/RotatingRecordWriter.h"
#include "tests/datafiles/TempFolder.h"

namespace tz4870 {

namespace {

RecordInfo RunOf(std::int64_t announced) {
    RecordInfo info;
    info.part = "TZ48010C-2";
    info.announced = announced;
    return info;
}

// Codes 0, 1, 2, ... a millisecond apart, in batches of `batch`.
void Feed(RecordWriter& writer, std::int32_t total, std::int32_t batch, bool end) {
    // `batch` must be above zero or the loop would not advance. The last batch holds what is left:
    // 2000 codes in batches of 333 end with 2.
    for (std::int32_t first = 0; first < total; first += batch) {
        const std::int32_t n = std::min(batch, total - first);
        std::vector<std::int32_t> codes(static_cast<std::size_t>(n));
        std::iota(codes.begin(), codes.end(), first);
        std::vector<std::int64_t> times(codes.begin(), codes.end());
        // Milliseconds to nanoseconds, in 64 bits: from 2148 ms on the product no longer fits 32.
        for (std::int64_t& time : times) time *= 1000000;
        writer.Append(codes, times, false);
    }
    if (end) writer.Append({}, {}, true);
}

std::vector<std::int32_t> CodesOf(const std::filesystem::path& path) {
    // The window is as large as it gets, and no file here has more than 1000 codes, so nothing is
    // cut off.
    return LoadRecord(path, 30000).codes;
}

// Four digits are a least width, not a limit: 12 becomes 0012 and 10000 keeps its five.
TEST(RotatedPath, NumbersTheNameBeforeItsExtension) {
    EXPECT_EQ(RotatedPath("/d/run.h5", 1), "/d/run_0001.h5");
    EXPECT_EQ(RotatedPath("run.adc", 12), "run_0012.adc");
    EXPECT_EQ(RotatedPath("run.adc", 10000), "run_10000.adc");
}

// Seams anywhere in a batch, of both kinds: every code lands in exactly one
// file, in order; each file is whole on its own, announcing its share.
TEST(RotatingRecordWriter, SplitsEveryCodeOnceAtItsSeams) {
    const struct {
        const char* name;
        // A limit in codes, then one in nanoseconds; zero switches a limit off.
        Rotation rotation;
        std::int32_t batch;
        std::vector<std::size_t> sizes;
    } cases[] = {
        {"points.h5", {700, 0}, 333, {700, 700, 600}},
        {"points.adc", {700, 0}, 1, {700, 700, 600}},
        {"time.h5", {0, 900000000}, 128, {900, 900, 200}},
        {"both.h5", {500, 900000000}, 4096, {500, 500, 500, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const auto base = folder / c.name;
        {
            RotatingRecordWriter writer(base, RunOf(2000), c.rotation);
            Feed(writer, 2000, c.batch, true);
            // After the run the description names the first and the last file, not the base path.
            EXPECT_EQ(writer.Description(base),
                      RotatedPath(base, 1).string() + " to " +
                          RotatedPath(base, static_cast<int>(c.sizes.size())).string());
        }
        std::int32_t next = 0;
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            const auto path = RotatedPath(base, static_cast<int>(i + 1));
            const auto codes = CodesOf(path);
            // Must hold before front and back are used, which need at least one code.
            ASSERT_EQ(codes.size(), c.sizes[i]) << path;
            EXPECT_EQ(codes.front(), next) << path;
            EXPECT_EQ(codes.back(), next + static_cast<std::int32_t>(codes.size()) - 1) << path;
            next += static_cast<std::int32_t>(codes.size());
            if (IsHdfRecordPath(path)) {
                const HdfRecordReader record(path);
                EXPECT_TRUE(record.Info().complete);
                // The run announces 2000, and a limit in codes alone settles each file's share
                // beforehand: 700, 700 and 600.
                if (c.rotation.intervalNs == 0) {
                    EXPECT_EQ(record.Info().announced, static_cast<std::int64_t>(c.sizes[i]));
                }
            } else {
                EXPECT_NE(TempFolder::Read(path).find("\r\nEND\r\n"), std::string::npos);
            }
        }
        EXPECT_FALSE(std::filesystem::exists(RotatedPath(base, static_cast<int>(c.sizes.size() + 1))));
    }
}

// A run cut short leaves its last file unended and no empty one after it.
TEST(RotatingRecordWriter, CutRunLeavesTheLastFileIncomplete) {
    TempFolder folder;
    const auto base = folder / "cut.h5";
    {
        RotatingRecordWriter writer(base, RunOf(5000), {1000, 0});
        // The 2000 codes fill two files exactly and no end is sent. The first is complete because
        // codes followed it; the second is full, yet must stay incomplete.
        Feed(writer, 2000, 250, false);
    }
    EXPECT_TRUE(HdfRecordReader(RotatedPath(base, 1)).Info().complete);
    const HdfRecordReader last(RotatedPath(base, 2));
    EXPECT_EQ(last.Count(), 1000);
    EXPECT_FALSE(last.Info().complete);
    EXPECT_FALSE(std::filesystem::exists(RotatedPath(base, 3)));
}

TEST(RotatingRecordWriter, FindsAnOlderSetBesideTheName) {
    TempFolder folder;
    const auto base = folder / "run.h5";
    EXPECT_EQ(ExistingRotatedFile(base), std::nullopt);
    // Neither name counts: the first has no number, the second another extension. The files are
    // empty, so the name alone decides.
    TempFolder::Write(folder / "run_x.h5", "");
    TempFolder::Write(folder / "run_0003.adc", "");
    EXPECT_EQ(ExistingRotatedFile(base), std::nullopt);
    TempFolder::Write(folder / "run_0002.h5", "");
    EXPECT_EQ(ExistingRotatedFile(base), folder / "run_0002.h5");
}

}  // namespace

}  // namespace tz4870
