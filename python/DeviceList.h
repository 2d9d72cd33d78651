#pragma once

#include <pybind11/pybind11.h>

namespace tz4870::python {

// tz4870.devices(): what `tz4870-cli list` prints, one dict per device the
// environment's driver lists (TZ4870_DEVICE is ignored, as by the command):
// `serial`, `description`, `port` (the device's path, None for a simulated
// controller), `status` (the command's third column), `part` (the part of a
// controller with a supported board, else None) and, only when the device
// cannot be opened, `reason`. Raises tz4870.ConfigurationError for an
// environment that cannot be used.
pybind11::list Devices();

}  // namespace tz4870::python
