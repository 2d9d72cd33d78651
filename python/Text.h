#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace tz4870::python {

// Text a device or a file supplied, as a str: UTF-8 where it is, and any
// byte that is not read as U+FFFD, never an exception for a device's bytes.
inline pybind11::str TextOf(const std::string& text) {
    PyObject* decoded = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
    if (decoded == nullptr) throw pybind11::error_already_set();
    return pybind11::reinterpret_steal<pybind11::str>(decoded);
}

}  // namespace tz4870::python
