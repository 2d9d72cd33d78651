#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "datafiles/DataFileHeader.h"

namespace tz4870 {

// Writing data files byte for byte (CR LF line ends, no translation). Every
// function opens the file, writes and closes it again, so the file on disk is
// complete after each call; each throws DataFileError naming the file and the
// reason when it cannot be created, opened or written.

// Save Data: replaces the file with the header, the first header.count
// samples and the END line.
void WriteDataFile(const std::filesystem::path& path, const DataFileHeader& header,
                   const std::vector<double>& samples);

// The start of a log: replaces the file with the header alone.
void CreateLogFile(const std::filesystem::path& path, const DataFileHeader& header);

// One batch of a log: appends the samples, and the END line when `end` is
// set, creating the file if it has gone missing.
void AppendToDataFile(const std::filesystem::path& path, const std::vector<double>& samples, bool end);

// One sample line: the code without its fraction, then CR LF.
void AppendCodeLine(std::string& text, double sample);

}  // namespace tz4870
