#pragma once

#include <filesystem>

#include "datafiles/DataFileError.h"

namespace tz4870 {

// A file whose first line lacks the data-file mark 101 in its second field.
// The message is the one Load Data shows.
class DataFileFormatError : public DataFileError {
  public:
    explicit DataFileFormatError(std::filesystem::path path)
        : DataFileError("There was an error while trying to load the dataFile", std::move(path)) {}
};

}  // namespace tz4870
