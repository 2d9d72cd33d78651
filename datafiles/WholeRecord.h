#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "datafiles/HdfRecordWriter.h"
#include "datafiles/RecordInfo.h"

namespace tz4870 {

// An HDF5 record written whole or not at all, as WholeFile writes other
// outputs: into a temporary file beside the target, renamed over it by
// Commit once the record is complete on disk. Destroyed without Commit, or
// after a failure, it leaves the target as it was. Errors are DataFileError
// naming the target.
class WholeRecord {
  public:
    // `withTimes` as HdfRecordWriter's.
    WholeRecord(std::filesystem::path target, const RecordInfo& info, bool withTimes);
    ~WholeRecord();

    WholeRecord(const WholeRecord&) = delete;
    WholeRecord& operator=(const WholeRecord&) = delete;

    void Append(std::span<const std::int32_t> codes, std::span<const std::int64_t> timesNs);
    // Ends the record (complete as `info` said) and renames it over the target.
    void Commit();

  private:
    template <typename Action>
    auto Named(const Action& action) -> decltype(action());

    std::filesystem::path target;
    std::filesystem::path temporary;
    std::unique_ptr<HdfRecordWriter> writer;
    bool complete = false;
};

}  // namespace tz4870
