/*
 * Takes single HDF5 records through writing, reading, flushing, refusal and loading into a window.
 * Board, Codes and Times build inputs whose values follow from their index, so a test can state
 * what it expects at any position without keeping what it wrote. Most tests close the writer
 * before they read, by a scope or by Finish; the flush test also reads beside a live writer. The
 * tests share no state, as each has its own folder.
 */
#include <gtest/gtest.h>
#include <hdf5.h>

#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "datafiles/DataFileError.h"
#include "datafiles/DataFileFormatError.h"
#include "datafiles/HdfRecordReader.h"
#include "datafiles/HdfRecordWriter.h"
#include "datafiles/RecordLoad.h"
#include "datafiles/WholeRecord.h"
#include "tests/datafiles/TempFolder.h"

namespace tz4870 {

namespace {

// Leaves `complete` and `version` unset, so what a reader finds in them does not come from here.
RecordInfo Board() {
    RecordInfo info;
    info.part = "TZ48016C-6";
    info.bits = 16;
    info.refVoltage = 4.096;
    info.span = 5;
    info.serial = "HXSIM0001";
    info.startUtc = "2027-01-03T11:23:25.120Z";
    info.periodMs = 2;
    info.announced = 300000;
    return info;
}

std::vector<std::int32_t> Codes(std::size_t n, std::int32_t first) {
    std::vector<std::int32_t> codes(n);
    std::iota(codes.begin(), codes.end(), first);
    return codes;
}

std::vector<std::int64_t> Times(std::size_t n, std::int64_t first) {
    std::vector<std::int64_t> times(n);
    // The steps are 1500 apart and the index is widened first, so the product is made in 64 bits.
    for (std::size_t i = 0; i < n; ++i) times[i] = first + static_cast<std::int64_t>(i) * 1500;
    return times;
}

std::vector<std::int32_t> AllCodes(const HdfRecordReader& record) {
    // The buffer's size is what tells ReadCodes how many codes to read.
    std::vector<std::int32_t> codes(static_cast<std::size_t>(record.Count()));
    record.ReadCodes(0, codes);
    return codes;
}

TEST(HdfRecord, KeepsEveryCodeWithItsTimeAndTheBoardAcrossBatches) {
    TempFolder folder;
    const auto path = folder / "run.h5";
    {
        HdfRecordWriter writer(path, Board());
        // Across chunk boundaries, in batches of uneven size.
        std::int32_t next = -70000;
        // The batches add up to 135539 codes. The code at index i is i - 70000 and its time is
        // 1500 times the code, across all batches. The empty batch must change nothing.
        for (const std::size_t n : {1u, 65535u, 3u, 70000u, 0u}) {
            writer.Append(Codes(n, next), Times(n, next * 1500LL), false);
            next += static_cast<std::int32_t>(n);
        }
        // The end may come without codes of its own; this call is what makes the record complete.
        writer.Append({}, {}, true);
    }
    const HdfRecordReader record(path);
    ASSERT_EQ(record.Count(), 135539);
    EXPECT_EQ(AllCodes(record), Codes(135539, -70000));
    ASSERT_TRUE(record.HasTimes());
    std::vector<std::int64_t> times(3);
    // The second batch ends at index 65536, so these three times come from both sides of a seam.
    // The first is (65535 - 70000) * 1500 = -6697500.
    record.ReadTimes(65535, times);
    EXPECT_EQ(times, Times(3, (65535 - 70000) * 1500LL));

    const RecordInfo& info = record.Info();
    EXPECT_EQ(info.part, "TZ48016C-6");
    EXPECT_EQ(info.bits, 16);
    EXPECT_DOUBLE_EQ(info.refVoltage, 4.096);
    EXPECT_DOUBLE_EQ(info.span, 5);
    EXPECT_EQ(info.serial, "HXSIM0001");
    EXPECT_EQ(info.startUtc, "2027-01-03T11:23:25.120Z");
    EXPECT_EQ(info.periodMs, 2);
    EXPECT_EQ(info.announced, 300000);
    EXPECT_TRUE(info.complete);
    // Finding the text at position 0 makes this a test of the prefix; the rest of the version is
    // left open.
    EXPECT_EQ(info.version.rfind("tz4870 ", 0), 0u) << info.version;
}

// A run that never ends (cancelled, or its writer gone) leaves a record that
// reads with `complete` false; while the writer still holds it, a reader
// beside it sees every code up to the last flush.
TEST(HdfRecord, UnendedRecordReadsUpToTheLastFlushAndIsNotComplete) {
    TempFolder folder;
    const auto path = folder / "cut.h5";
    HdfRecordWriter writer(path, Board());
    const auto flushed = static_cast<std::size_t>(HdfRecordWriter::kFlushCodes);
    // One batch of exactly kFlushCodes is enough to bring about a flush, so the reader below needs
    // no help from the writer.
    writer.Append(Codes(flushed, 0), Times(flushed, 0), false);
    {
        const HdfRecordReader beside(path);
        EXPECT_EQ(beside.Count(), HdfRecordWriter::kFlushCodes);
        EXPECT_FALSE(beside.Info().complete);
    }
    // These ten are too few for another flush; Finish has to bring them into the file. Their
    // values do not continue the first batch, as only the counts are checked.
    writer.Append(Codes(10, 1), Times(10, 1), false);
    writer.Finish(false);
    const HdfRecordReader record(path);
    EXPECT_EQ(record.Count(), HdfRecordWriter::kFlushCodes + 10);
    EXPECT_FALSE(record.Info().complete);
}

TEST(HdfRecord, ReaderRefusesWhatIsNoRecord) {
    TempFolder folder;
    const auto text = folder / "text.h5";
    TempFolder::Write(text, "TZ48010C-2,101\r\n");
    EXPECT_THROW(HdfRecordReader{text}, DataFileFormatError);

    const auto noCodes = folder / "empty.h5";
    // A valid HDF5 file with nothing in it: the library opens it, so the refusal has to come from
    // the missing codes. It is closed before the reader opens it.
    const hid_t file = H5Fcreate(noCodes.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    ASSERT_GE(file, 0);
    H5Fclose(file);
    EXPECT_THROW(HdfRecordReader{noCodes}, DataFileFormatError);

    // A folder and a missing file are failures to open, not files of a wrong form.
    EXPECT_THROW(HdfRecordReader{folder.path}, DataFileError);
    EXPECT_THROW(HdfRecordReader{folder / "missing.h5"}, DataFileError);
}

// The writer holds the file it created, as a text log does: once the path
// names another file, nothing more goes anywhere.
TEST(HdfRecord, StopsWhenThePathNoLongerNamesTheRecord) {
    TempFolder folder;
    const auto path = folder / "run.h5";
    HdfRecordWriter writer(path, Board());
    std::filesystem::rename(path, folder / "run.old");
    try {
        // A single code is far from a flush, yet the move is noticed at once, because the error
        // must come from this very call.
        writer.Append(Codes(1, 0), Times(1, 0), false);
        ADD_FAILURE() << "no error";
    } catch (const DataFileError& error) {
        EXPECT_NE(std::string(error.what()).find("moved to"), std::string::npos) << error.what();
    }
}

TEST(HdfRecord, CannotBeCreatedInAMissingFolderAndLeavesNothing) {
    TempFolder folder;
    EXPECT_THROW(HdfRecordWriter(folder.path / "no" / "run.h5", Board()), DataFileError);
    // The writer does not create folders on the way to its file.
    EXPECT_FALSE(std::filesystem::exists(folder / "no"));
}

TEST(HdfRecord, WholeRecordAppearsOnlyWhenCommitted) {
    TempFolder folder;
    const auto path = folder / "out.h5";
    {
        WholeRecord record(path, Board(), false);
        // No Commit follows, so the end of the scope must discard everything, including whatever
        // the record was being gathered in.
        record.Append(Codes(5, 7), {});
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.path));
    RecordInfo info = Board();
    // WholeRecord has no ending Append here; `complete` is passed in with the info.
    info.complete = true;
    WholeRecord record(path, info, false);
    record.Append(Codes(5, 7), {});
    record.Commit();
    const HdfRecordReader read(path);
    EXPECT_EQ(AllCodes(read), Codes(5, 7));
    EXPECT_FALSE(read.HasTimes());
    EXPECT_TRUE(read.Info().complete);
}

// The command line's Load Data keeps the last codes of a record by the
// window's capacity rule.
TEST(HdfRecord, LoadsTheLastCodesIntoAWindow) {
    TempFolder folder;
    const auto path = folder / "run.h5";
    {
        HdfRecordWriter writer(path, Board());
        writer.Append(Codes(40000, 0), Times(40000, 0), true);
    }
    // The capacity is min(30000, max(1000, 40000)) = 30000, so the first 10000 of the 40000 codes
    // fall out and the window starts at code 10000. The announced count is the board's and stays
    // 300000, whatever was read.
    const LoadedCodes loaded = LoadRecord(path, 1000);
    EXPECT_EQ(loaded.capacity, 30000);
    EXPECT_EQ(loaded.counts.read, 40000);
    EXPECT_EQ(loaded.counts.announced, 300000);
    EXPECT_EQ(loaded.codes, Codes(30000, 10000));
}

}  // namespace

}  // namespace tz4870
