#pragma once

#include <pybind11/numpy.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tz4870::python {

// A data file as tz4870.load reads it: every code the file holds, by the
// count and end-of-file rules of Load Data without its display window (as
// tz4870-cli analyze reads it), and the converter its header names; or an
// HDF5 record (.h5) with its times and attributes.
struct DataRecording {
    std::filesystem::path path;
    pybind11::array_t<std::int32_t> codes;
    // One host monotonic time (ns) per code, from an HDF5 record; empty for a
    // text file, which holds none.
    pybind11::array_t<std::int64_t> timesNs;
    // The mean interval of the samples by those times (MeasuredPeriodMs);
    // none without them.
    std::optional<double> periodMs;
    std::int64_t announced = 0;  // the count on header line 5, a record's `announced`
    std::int64_t read = 0;       // the codes the file holds
    // Of them, lines read as 0 for not being a number, and numbers outside
    // the converter's codes read as the nearer end of them.
    std::int32_t notNumbers = 0;
    std::int32_t outOfRange = 0;
    std::string serial;    // a record's controller; empty for a text file
    std::string startUtc;  // a record's start, ISO 8601; empty for a text file
    std::string part;
    std::int32_t bits = 12;
    double refVoltage = 4.096;
    double span = 1.0;

    double VoltsPerCode() const;
    pybind11::array_t<double> Volts() const;

    // Raises tz4870.FileError when the file cannot be read or is not a data
    // file.
    static DataRecording Load(const std::filesystem::path& path);
    // Several files as one record, in order (a rotated set, separate logs of
    // one board): the codes joined, the times joined when every file has
    // them, the counts summed, the board and `path` the first file's. Raises
    // tz4870.FileError for files of different boards, naming the reason.
    static DataRecording LoadSet(const std::vector<std::filesystem::path>& paths);
};

}  // namespace tz4870::python
