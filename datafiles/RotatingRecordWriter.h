#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "datafiles/RecordInfo.h"
#include "datafiles/RecordWriter.h"

namespace tz4870 {

// When a logging run starts its next file: every `points` codes, or once a
// file's codes span `intervalNs` of host time from its first one (whichever
// comes first where both are set; 0 is never).
struct Rotation {
    std::int64_t points = 0;
    std::int64_t intervalNs = 0;

    bool Any() const { return points > 0 || intervalNs > 0; }
};

// NAME_0001.h5, NAME_0002.h5, ... for NAME.h5 (and 1 to 9999 with four
// digits, more beyond): the name of the `index`-th file of a rotated run.
std::filesystem::path RotatedPath(const std::filesystem::path& base, int index);

// A file of a rotated set beside `base` that exists already (the first
// found), or nothing: a new run must not overwrite part of an older set.
std::optional<std::filesystem::path> ExistingRotatedFile(const std::filesystem::path& base);

// A logging run's record split over numbered files (RotatedPath), each a
// whole record of its own kind (CreateRecordWriter): its own attributes or
// header, announcing the points meant for it, ended (END, `complete`) at
// its seam. Every code goes to exactly one file, in order. The first file
// is created at once, each next one with the first code it takes.
class RotatingRecordWriter : public RecordWriter {
  public:
    // Throws DataFileError when the first file cannot be created.
    RotatingRecordWriter(std::filesystem::path base, const RecordInfo& info, Rotation rotation);

    void Append(std::span<const std::int32_t> codes, std::span<const std::int64_t> timesNs,
                bool end) override;
    std::string Description(const std::filesystem::path& path) const override;

  private:
    void OpenNext();
    bool Full(std::span<const std::int64_t> timesNs, std::size_t i) const;

    std::filesystem::path base;
    RecordInfo info;
    Rotation rotation;
    std::unique_ptr<RecordWriter> current;
    int index = 0;
    std::int64_t inFile = 0;
    std::int64_t before = 0;  // codes in the files already ended
    std::int64_t fileStartNs = 0;
};

}  // namespace tz4870
