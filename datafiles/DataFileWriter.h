#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "datafiles/DataFileHeader.h"

namespace tz4870 {

// Writing data files byte for byte (CR LF line ends, no translation); logs
// go through LogFile, which holds its file open for the run. Save Data
// throws DataFileError naming the file and the reason when it cannot be
// created or written.

// Save Data: replaces the file with the header, the first header.count
// samples and the END line.
void WriteDataFile(const std::filesystem::path& path, const DataFileHeader& header,
                   const std::vector<double>& samples);

// One sample line: the code without its fraction, then CR LF.
void AppendCodeLine(std::string& text, double sample);

}  // namespace tz4870
