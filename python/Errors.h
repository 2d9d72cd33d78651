#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace tz4870 {

class HardwareException;

namespace python {

// The failures a script can meet, each a tz4870.Error subclass whose
// `exit_code` is the status tz4870-cli exits with for the same fault.
enum class Failure {
    Configuration = 2,     // TZ4870_SIMULATE or TZ4870_BAUD that cannot be used
    NoDevice = 3,          // no controller answers
    UnsupportedBoard = 4,  // a controller without a supported board
    DeviceOpen = 5,        // the device cannot be opened
    Read = 6,              // a sample could not be read
    DeviceReset = 7,       // the controller could not be reset
    File = 8,              // a data file cannot be read or written
    Analysis = 9,          // the record cannot give an analysis's figures
};

// Creates tz4870.Error and its subclasses in `module`.
void AddErrors(pybind11::module_& module);

// The failure a hardware error of the link stands for.
Failure FailureOf(const HardwareException& error);

// Raises the failure's class with `message` (the interpreter's lock held).
[[noreturn]] void Raise(Failure failure, const std::string& message);

}  // namespace python
}  // namespace tz4870
