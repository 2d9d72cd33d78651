/*
 * Checks that several record files read as one run of codes, and that files of two boards are
 * refused as a set. Write makes each file, and its writer is gone before the set opens the path.
 * In the first test every code equals its index in the whole run, so what a read must give follows
 * from its position alone.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "datafiles/DataFileError.h"
#include "datafiles/HdfRecordSet.h"
#include "datafiles/HdfRecordWriter.h"
#include "tests/datafiles/TempFolder.h"

namespace tz4870 {

namespace {

RecordInfo Board(const char* part) {
    RecordInfo info;
    info.part = part;
    info.bits = 16;
    return info;
}

void Write(const std::filesystem::path& path, const char* part, std::int32_t first, std::size_t n) {
    // False leaves the times out, so Append gets an empty list for them.
    HdfRecordWriter writer(path, Board(part), false);
    std::vector<std::int32_t> codes(n);
    std::iota(codes.begin(), codes.end(), first);
    writer.Append(codes, {}, true);
}

TEST(HdfRecordSet, ReadsAcrossTheSeamsOfItsRecordsAsOneRun) {
    TempFolder folder;
    // An empty record between two others, and one of a single code.
    const std::vector<std::filesystem::path> paths{folder / "a.h5", folder / "b.h5", folder / "c.h5",
                                                   folder / "d.h5"};
    Write(paths[0], "TZ48016C-6", 0, 70000);
    Write(paths[1], "TZ48016C-6", 70000, 0);
    Write(paths[2], "TZ48016C-6", 70000, 1);
    Write(paths[3], "TZ48016C-6", 70001, 5000);
    const HdfRecordSet set(paths);
    ASSERT_EQ(set.Count(), 75001);
    // Three codes from 69999 take one each from a.h5, c.h5 and d.h5, passing over the empty b.h5.
    // The range from 74000 stops exactly at the end, 75001.
    for (const auto& [first, n] : std::vector<std::pair<std::int64_t, std::size_t>>{
             {0, 75001}, {69999, 3}, {70000, 1}, {70000, 2}, {74000, 1001}, {5, 0}}) {
        std::vector<std::int32_t> out(n);
        set.ReadCodes(first, out);
        std::vector<std::int32_t> expected(n);
        std::iota(expected.begin(), expected.end(), static_cast<std::int32_t>(first));
        EXPECT_EQ(out, expected) << first << " +" << n;
    }
    std::vector<std::int32_t> past(2);
    // 75000 is the last index, so a second code from there is past the end.
    EXPECT_THROW(set.ReadCodes(75000, past), std::out_of_range);
}

// Both boards have 16 bits; the part alone differs, and that is enough.
TEST(HdfRecordSet, RefusesRecordsOfAnotherBoard) {
    TempFolder folder;
    Write(folder / "a.h5", "TZ48016C-6", 0, 10);
    Write(folder / "b.h5", "TZ48018C-8", 0, 10);
    EXPECT_THROW(HdfRecordSet({folder / "a.h5", folder / "b.h5"}), DataFileError);
}

}  // namespace

}  // namespace tz4870
