#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <span>
#include <vector>

#include "datafiles/CodeLine.h"
#include "datafiles/HdfRecordSet.h"

namespace tz4870 {

// What reading a data file's codes found.
struct DataFileCodeCount {
    // The count on header line 5 (an HDF5 record's `announced`).
    std::int64_t announced = 0;
    // Of them, the codes the file holds (a log cut short holds fewer; an
    // HDF5 record holds what it holds, whatever it announced).
    std::int64_t present = 0;
    // Of them, lines that are not a number, read as 0.
    std::int32_t notNumbers = 0;
    // Of them, numbers outside the converter's codes of header line 2 (or
    // beyond 32 bits), read as the nearer end of `limits`.
    std::int32_t outOfRange = 0;
    CodeLimits limits = {};
};

// Every code of a data file by the count and end-of-file rules of Load Data
// (datafiles/DataFileReader.h), without its 30000-sample window: the count
// at the start of line 5 is the most codes read; they end early at the end
// of the file or a line END; each code line gives its leading integer (0 for
// a line that does not start with one); nothing after the count-th line is
// read. The codes go to
// `visit` in blocks of a few thousand, so memory stays the same whatever
// the length of the file.
//
// An HDF5 record (.h5, datafiles/HdfRecordReader.h) gives every code it
// holds, in the same blocks.
//
// Throws DataFileError when the file cannot be opened, DataFileFormatError
// when line 1 lacks the format mark (or the file is no HDF5 record).
DataFileCodeCount ReadDataFileCodes(const std::filesystem::path& path,
                                    const std::function<void(std::span<const std::int32_t>)>& visit);
// The same, telling `announced` the count on line 5 (the most codes that
// follow; an HDF5 record's own count) before the first block, so that a
// caller holding the codes can make room for them once.
DataFileCodeCount ReadDataFileCodes(const std::filesystem::path& path,
                                    const std::function<void(std::int64_t)>& announced,
                                    const std::function<void(std::span<const std::int32_t>)>& visit);
// Several data files (text or HDF5, a rotated set or separate logs of one
// board) as one record, in order: every code of each by the rules above,
// `announced` told the sum of their counts first, the counts summed.
// Throws as above, and DataFileError before any code when the files are not
// all of one board (CheckOneBoard).
DataFileCodeCount ReadDataFileSetCodes(const std::vector<std::filesystem::path>& paths,
                                       const std::function<void(std::int64_t)>& announced,
                                       const std::function<void(std::span<const std::int32_t>)>& visit);
// HDF5 records opened as one record, by the same rules: what
// ReadDataFileSetCodes gives of their files, read from these readers.
DataFileCodeCount ReadRecordSetCodes(const HdfRecordSet& set,
                                     const std::function<void(std::int64_t)>& announced,
                                     const std::function<void(std::span<const std::int32_t>)>& visit);
// The same from a stream of a text file's bytes; `path` only names the file
// in errors.
DataFileCodeCount ReadDataFileCodes(std::istream& in, const std::filesystem::path& path,
                                    const std::function<void(std::span<const std::int32_t>)>& visit);

}  // namespace tz4870
