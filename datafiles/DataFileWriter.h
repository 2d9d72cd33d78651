#pragma once

#include <cstdint>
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
// codes and the END line.
void WriteDataFile(const std::filesystem::path& path, const DataFileHeader& header,
                   const std::vector<std::int32_t>& codes);

// One sample line: the code, then CR LF.
void AppendCodeLine(std::string& text, std::int32_t code);

}  // namespace tz4870
