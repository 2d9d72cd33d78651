#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "datafiles/HdfHandle.h"
#include "datafiles/RecordInfo.h"

namespace tz4870 {

// An HDF5 record opened for reading: its attributes and random access to
// its codes and their times. A record still being written, or left by a
// killed run, opens in single-writer / multiple-reader mode and reads up to
// its writer's last flush. When `codes` and `times_ns` differ in length
// (a run killed between the two), the record ends with the shorter.
//
// One thread at a time.
class HdfRecordReader {
  public:
    // Throws DataFileError when the file cannot be opened or is not a
    // regular file, DataFileFormatError when it is not a record (not HDF5,
    // or without a one-dimensional integer dataset `codes`).
    explicit HdfRecordReader(const std::filesystem::path& path);

    const RecordInfo& Info() const { return info; }
    std::int64_t Count() const { return count; }
    // Whether the record holds a host time for every code.
    bool HasTimes() const { return times.Valid(); }

    // Codes (or times) [first, first + out.size()), which must lie within
    // Count(). Throws DataFileError when the file cannot be read.
    void ReadCodes(std::int64_t first, std::span<std::int32_t> out) const;
    void ReadTimes(std::int64_t first, std::span<std::int64_t> out) const;

  private:
    void Read(hid_t set, hid_t memoryType, std::int64_t first, std::size_t n, void* out) const;

    std::filesystem::path path;
    HdfHandle file;
    HdfHandle codes;
    HdfHandle times;
    RecordInfo info;
    std::int64_t count = 0;
};

}  // namespace tz4870
