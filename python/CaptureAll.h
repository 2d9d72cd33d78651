#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>

namespace tz4870::python {

// tz4870.capture_all(devices, n, times): n codes from each Device, read
// together (a thread each, every board reset before any is read, the
// interpreter's lock released), as a dict serial -> codes, or serial ->
// (codes, times). The first board (in the order given) that fails raises
// its error, its serial number first; Ctrl+C stops every board.
pybind11::dict CaptureAll(const pybind11::sequence& devices, std::int64_t count, bool times);

}  // namespace tz4870::python
