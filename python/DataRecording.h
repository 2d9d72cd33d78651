#pragma once

#include <pybind11/numpy.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace tz4870::python {

// A data file as tz4870.load reads it: every code the file holds, by the
// count and end-of-file rules of Load Data without its display window (as
// tz4870-cli analyze reads it), and the converter its header names.
struct DataRecording {
    std::filesystem::path path;
    pybind11::array_t<std::int32_t> codes;
    std::int32_t announced = 0;  // the count on header line 5
    std::int32_t read = 0;       // the codes the file holds, at most `announced`
    // Of them, lines read as 0 for not being a number, and numbers outside
    // the converter's codes read as the nearer end of them.
    std::int32_t notNumbers = 0;
    std::int32_t outOfRange = 0;
    std::string part;
    std::int32_t bits = 12;
    double refVoltage = 4.096;
    double span = 1.0;

    double VoltsPerCode() const;
    pybind11::array_t<double> Volts() const;

    // Raises tz4870.FileError when the file cannot be read or is not a data
    // file.
    static DataRecording Load(const std::filesystem::path& path);
};

}  // namespace tz4870::python
