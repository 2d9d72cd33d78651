/*
 * Builds the exception classes at import and keeps a table from each failure kind to its class,
 * which Raise reads. AddErrors must therefore have run before Raise is called.
 */
#include "python/Errors.h"

#include <map>

namespace py = pybind11;

namespace tz4870::python {

namespace {

// Owned by the module, which lives as long as the interpreter.
std::map<FailureKind, PyObject*>& Classes() {
    static std::map<FailureKind, PyObject*> classes;
    return classes;
}

// A name other than the two tested gives RuntimeError.
PyObject* BuiltinClass(const std::string& name) {
    if (name == "ValueError") return PyExc_ValueError;
    if (name == "TypeError") return PyExc_TypeError;
    return PyExc_RuntimeError;
}

}  // namespace

void AddErrors(py::module_& module) {
    PyObject* base = PyErr_NewExceptionWithDoc(
        "tz4870.Error",
        "Every failure tz4870 reports. str(error) is the message tz4870-cli prints for the same\n"
        "fault, and error.exit_code the status it exits with.",
        PyExc_Exception, nullptr);
    if (base == nullptr) throw py::error_already_set();
    // Subclasses inherit this 1 until their own exit_code is set below.
    PyObject_SetAttrString(base, "exit_code", py::int_(1).ptr());
    module.add_object("Error", py::handle(base));
    for (const FailureClass& failure : FailureClasses()) {
        if (failure.pythonBuiltin) {
            // A kind mapped to a builtin gets no class of its own and no exit_code.
            Classes()[failure.kind] = BuiltinClass(failure.pythonClass);
            continue;
        }
        const std::string qualified = std::string("tz4870.") + failure.pythonClass;
        PyObject* type = PyErr_NewExceptionWithDoc(qualified.c_str(), failure.pythonDoc, base, nullptr);
        if (type == nullptr) throw py::error_already_set();
        PyObject_SetAttrString(type, "exit_code", py::int_(failure.exitStatus).ptr());
        // add_object takes a reference of its own, so the one from creation stays with the pointer
        // in the table.
        module.add_object(failure.pythonClass, py::handle(type));
        Classes()[failure.kind] = type;
    }
}

void Raise(FailureKind kind, const std::string& message) {
    PyErr_SetString(Classes().at(kind), message.c_str());
    // The exception object picks up the Python error set just above.
    throw py::error_already_set();
}

}  // namespace tz4870::python
