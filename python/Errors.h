#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "rules/FailureKind.h"

namespace tz4870 {

class HardwareException;

namespace python {

// Creates tz4870.Error and a subclass for each kind of failure the engine's
// table gives one (FailureClasses), each with the CLI's exit status for that
// kind as `exit_code`.
void AddErrors(pybind11::module_& module);

// Raises the kind's class with `message` (the interpreter's lock held).
[[noreturn]] void Raise(FailureKind kind, const std::string& message);

}  // namespace python
}  // namespace tz4870
