#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "datafiles/HdfRecordReader.h"

namespace tz4870 {

// HDF5 records of one board as one record, in order, each opened once: the
// codes are streamed from these readers and read again by position from the
// same ones, so that a record still being written keeps for both the count
// it had when it was opened.
//
// One thread at a time.
class HdfRecordSet {
  public:
    // Throws as HdfRecordReader does, and DataFileError when the records
    // are not all of one board (CheckOneBoard).
    explicit HdfRecordSet(const std::vector<std::filesystem::path>& paths);

    const std::vector<HdfRecordReader>& Records() const { return records; }
    std::int64_t Count() const { return starts.back(); }

    // Codes [first, first + out.size()) of the whole set, across the
    // records' seams; they must lie within Count(). Throws DataFileError
    // when a file cannot be read.
    void ReadCodes(std::int64_t first, std::span<std::int32_t> out) const;

  private:
    std::vector<HdfRecordReader> records;
    // Where each record's codes start in the set; the last is the count.
    std::vector<std::int64_t> starts;
};

}  // namespace tz4870
