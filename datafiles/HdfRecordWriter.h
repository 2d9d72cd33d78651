#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>

#include "datafiles/HdfHandle.h"
#include "datafiles/RecordInfo.h"
#include "datafiles/RecordWriter.h"

namespace tz4870 {

// An HDF5 record written as a run goes: datasets `codes` (int32) and
// `times_ns` (int64 host monotonic times), both chunked and extended batch
// by batch, and the board and the run as attributes (RecordInfo's, with
// `complete` false until the end). The file is written in single-writer /
// multiple-reader mode, whose ordered metadata leaves it readable whenever
// the writer is killed, and flushed to the disk at least once a second and
// every kFlushCodes codes: a killed run leaves every code up to its last
// flush. Until the record is ended or closed it opens only in that mode
// (`h5py.File(path, "r", swmr=True)`; the program's reader does so itself).
//
// Like a text log, the file is held for the whole run and written only while
// its path still names it. One thread at a time.
class HdfRecordWriter : public RecordWriter {
  public:
    static constexpr std::int64_t kFlushCodes = 65536;
    static constexpr std::chrono::seconds kFlushInterval{1};

    // Replaces the file at `path` with an empty record of `info`. Without
    // `withTimes` the record has no `times_ns` (a text file's codes, which
    // have none) and takes no times. Throws DataFileError when it cannot be
    // created (nothing is left then).
    // With `withGaps` the record also has `gap_first` and `gap_count`
    // (int64, one element a gap: codes lost from that index on), set by
    // SetGaps.
    HdfRecordWriter(std::filesystem::path path, const RecordInfo& info, bool withTimes = true,
                    bool withGaps = false);
    // Takes up the record at `path` that an earlier writer closed without
    // ending it, to append to it; codes without their time are taken off.
    // Throws DataFileError when it is no such record, or was never closed
    // (its writer was killed: the library refuses to write it again).
    struct Reopen {};
    HdfRecordWriter(std::filesystem::path path, Reopen);
    // A record not ended keeps `complete` false.
    ~HdfRecordWriter() override;

    HdfRecordWriter(const HdfRecordWriter&) = delete;
    HdfRecordWriter& operator=(const HdfRecordWriter&) = delete;

    void Append(std::span<const std::int32_t> codes, std::span<const std::int64_t> timesNs,
                bool end) override;

    // Closes the record, `complete` when the run ended as END ends a text
    // log; checked, since the close writes too. Append(…, true) is
    // Finish(true).
    void Finish(bool complete);

    // Replaces the record's gaps (a record made withGaps).
    void SetGaps(std::span<const std::int64_t> first, std::span<const std::int64_t> counts);

    std::int64_t Count() const { return count; }

  private:
    void Create(const RecordInfo& info, bool withTimes, bool withGaps);
    void Open();
    void Extend(std::span<const std::int32_t> codes, std::span<const std::int64_t> timesNs);
    void Flush();
    int Descriptor() const;

    std::filesystem::path path;
    HdfHandle file;
    HdfHandle codesSet;
    HdfHandle timesSet;
    HdfHandle gapFirstSet;
    HdfHandle gapCountSet;
    std::int64_t count = 0;
    std::int64_t unflushed = 0;
    std::chrono::steady_clock::time_point lastFlush;
};

}  // namespace tz4870
