#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/CodeLine.h"

namespace tz4870 {

// Load Data: the rules by which a data file's codes replace the display
// window's contents. Only the format mark on line 1 and the count at the
// start of line 5 are read from the header. Then at most count lines are
// read, up to the end of the file or a line END: a file cut short (a log that
// was cancelled) gives only the codes it holds, while a line that is there
// but does not start with a number reads as 0. The window's capacity becomes
// the smaller of 30000 and the larger of its capacity and the codes read, and
// the last codes read fill it. Nothing after the count-th code is read.
struct LoadedCounts {
    std::int32_t announced = 0;  // the count on line 5
    std::int32_t read = 0;       // the codes the file held of them
    // Of the codes that reach the window, those read as 0 from a line that
    // is not a number: the user is told, since they look like samples.
    std::int32_t notNumbers = 0;
    // Of them, numbers outside the converter's codes (header line 2), read
    // as the nearer end of `limits`: told as the lines above are.
    std::int32_t outOfRange = 0;
    CodeLimits limits = {};
};

// What a window of a given capacity becomes by Load Data: its new capacity
// and the codes that fill it, oldest first (the last `capacity` codes read,
// or all of them). The caller sets the capacity, which empties the window,
// then adds the codes.
struct LoadedCodes {
    LoadedCounts counts;
    std::int32_t capacity = 0;
    std::vector<std::int32_t> codes;
};

// Opens a data file for reading. Throws DataFileError when it cannot be
// opened or is not a regular file: a device or a pipe may never end, and
// merely opening a pipe can wait for ever.
std::ifstream OpenDataFile(const std::filesystem::path& path);

// One line without its LF or CR LF; false at the end of the input. Only the
// first 4096 characters are kept: everything the readers look at sits at the
// start of a line, and the rest of an absurdly long one is skipped, not held.
bool ReadDataFileLine(std::istream& in, std::string& line);

// Load Data of the file for a window of `capacity` (at least 1). Throws
// DataFileError when the file cannot be opened, and DataFileFormatError when
// the mark is wrong (the window is then to stay as it was). Reads the file as
// LoadDataFileSkimming (DataFileSkim.h) does: the result of the forward read
// below, parsing only the lines that reach the window.
LoadedCodes LoadDataFile(const std::filesystem::path& path, std::int32_t capacity);

// The forward read from a stream of the file's bytes, line by line; `path`
// only names the file in errors.
LoadedCodes LoadDataFile(std::istream& in, const std::filesystem::path& path, std::int32_t capacity);

// What the readers take from the five header lines: the count at the start
// of line 5 and the converter's codes of line 2.
struct DataFileHead {
    std::int32_t announced = 0;
    CodeLimits limits = {};
};
// Reads the header lines; throws DataFileFormatError when line 1 lacks the
// format mark.
DataFileHead ReadDataFileHead(std::istream& in, const std::filesystem::path& path);

// Its second half: the code lines from the stream's position (just after
// line 5), as `head` describes them.
LoadedCodes LoadCodeLines(std::istream& in, const DataFileHead& head, std::int32_t capacity);

// The capacity a window of `capacity` gets for `read` codes.
std::int32_t LoadedCapacity(std::int32_t capacity, std::int32_t read);

// The decimal integer at the start of `text`, after any leading white space:
// an optional sign and digits, 0 when there are none, clamped to 32 bits.
std::int32_t LeadingInteger(std::string_view text);


// "N line(s) not a number, read as 0", or nothing for none.
std::string NotNumbersMessage(std::int32_t notNumbers);

// Whether a first line carries the format mark: split at commas, runs of
// commas counting as one and leading commas skipped, the second field is
// exactly "101".
bool HasFormatMark(std::string_view firstLine);

}  // namespace tz4870
