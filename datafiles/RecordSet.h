#pragma once

#include <filesystem>
#include <vector>

#include "datafiles/RecordInfo.h"

namespace tz4870 {

// What a data file says of its board: an HDF5 record's attributes, or what
// a text header holds (part, resolution, reference, span; no serial number).
// Throws DataFileError when the file cannot be read, DataFileFormatError
// when it is no data file.
RecordInfo ReadRecordInfo(const std::filesystem::path& path);

// Several files analysed as one record must be one board's: throws
// DataFileError naming the first file of another board and how it differs
// ("'b.h5' is not of the board of 'a.h5': part TZ48016C-6 against
// TZ48018C-8"). Errors reading a file as ReadRecordInfo's.
void CheckOneBoard(const std::vector<std::filesystem::path>& paths);

}  // namespace tz4870
