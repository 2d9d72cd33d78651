#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "datafiles/DataFileReader.h"

namespace tz4870 {

// Load Data for the command line: a text data file as LoadDataFile reads
// it, or an HDF5 record (.h5), of which the last codes fill the window by
// the same capacity rule. The window's own Load Data reads text files only.
// Errors as LoadDataFile's.
LoadedCodes LoadRecord(const std::filesystem::path& path, std::int32_t capacity);

// Several files as one record, in order (CheckOneBoard first): the window
// takes the last codes of them all by the same rule, the counts summed.
LoadedCodes LoadRecordSet(const std::vector<std::filesystem::path>& paths, std::int32_t capacity);

}  // namespace tz4870
