#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "datafiles/RecordInfo.h"

namespace tz4870 {

// What a data file's header says about the converter that wrote it: line 1
// the part name before the format mark, line 2 "ADC,<full-scale codes>,
// <reference>,<volts per code>,0.0". Load Data reads none of it; the commands
// that draw a file take each hint only as the default of an option the user
// did not give. A hint the header does not carry, or carries out of range, is
// empty.
struct DataFileHints {
    std::wstring partName;
    std::optional<std::int32_t> bits;
    std::optional<double> refVoltage;
    std::optional<double> spanFactor;

    // From the first two header lines, without their line ends.
    static DataFileHints FromHeader(std::string_view firstLine, std::string_view secondLine);
    // From an HDF5 record's attributes, each within the same ranges.
    static DataFileHints FromRecord(const RecordInfo& info);
    // From the header, or the attributes of an HDF5 record (.h5). Nothing at
    // all when the file cannot be read or has fewer than two lines.
    static DataFileHints Read(const std::filesystem::path& path);
};

}  // namespace tz4870
