/*
 * Turns a script's argument into a double in two steps: first whether the value is a number at
 * all, then whether the caller's rule allows it. A failure of the first raises TypeError, of the
 * second ValueError, both quoting the argument. All of it works on Python objects, so the
 * interpreter's lock must be held.
 */
#include "python/ArgumentChecks.h"

namespace py = pybind11;

namespace tz4870::python {

std::optional<double> NumberOf(py::handle value) {
    // A bool is an int to Python, so without this test True would pass as 1.
    if (value.is_none() || PyBool_Check(value.ptr()) || PyUnicode_Check(value.ptr()) ||
        PyBytes_Check(value.ptr()))
        return std::nullopt;
    // numpy's scalars (numpy.int64(3), numpy.float64(0.5)) and anything else
    // that says it is a real number.
    if (!PyFloat_Check(value.ptr()) && !PyLong_Check(value.ptr()) && !PyIndex_Check(value.ptr()) &&
        !PyObject_HasAttrString(value.ptr(), "__float__"))
        return std::nullopt;
    const double number = PyFloat_AsDouble(value.ptr());
    // -1.0 is also a valid result, so only a pending exception tells a failed conversion, such as
    // an int too large for a double. It is cleared here, or it would surface in a later, unrelated
    // call.
    if (number == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        return std::nullopt;
    }
    return number;
}

std::string Shown(py::handle value) {
    return py::repr(value).cast<std::string>();
}

double CheckedNumber(const NumberRule& rule, const char* keyword, py::handle value) {
    const auto number = NumberOf(value);
    if (!number) {
        throw py::type_error(std::string(keyword) + " needs " + rule.needs + ", not " + Shown(value) + " (" +
                             std::string(py::str(value.get_type().attr("__name__"))) + ")");
    }
    if (!rule.Allows(*number))
        throw py::value_error(std::string(keyword) + " needs " + rule.needs + ", not " + Shown(value));
    return *number;
}

std::optional<double> CheckedOptional(const NumberRule& rule, const char* keyword, py::handle value) {
    if (value.is_none()) return std::nullopt;
    return CheckedNumber(rule, keyword, value);
}

}  // namespace tz4870::python
