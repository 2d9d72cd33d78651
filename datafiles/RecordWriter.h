#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "datafiles/RecordInfo.h"

namespace tz4870 {

// Where a logging run puts its codes, batch by batch: a text log (LogFile)
// or an HDF5 record (HdfRecordWriter), chosen by the file's extension. Each
// batch goes in whole or not at all; errors are DataFileError, naming the
// file and the reason. One thread at a time.
class RecordWriter {
  public:
    virtual ~RecordWriter() = default;

    // Appends the codes with their host times (ns, one per code), and ends
    // the record as complete when `end` is set.
    virtual void Append(std::span<const std::int32_t> codes, std::span<const std::int64_t> timesNs,
                        bool end) = 0;
    // The file or files written, for a message on a run created at `path`.
    virtual std::string Description(const std::filesystem::path& path) const { return path.string(); }
};

// Whether `path` names an HDF5 record: its extension is .h5 (any case).
bool IsHdfRecordPath(const std::filesystem::path& path);

// Creates the record at `path` (replacing any file there): an HDF5 record
// for .h5, else a text log with the header of `info`.
std::unique_ptr<RecordWriter> CreateRecordWriter(const std::filesystem::path& path, const RecordInfo& info);

}  // namespace tz4870
