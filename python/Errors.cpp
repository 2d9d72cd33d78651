#include "python/Errors.h"

#include <array>

#include "acquisition/Exceptions.h"

namespace py = pybind11;

namespace tz4870::python {

namespace {

struct ErrorClass {
    Failure failure;
    const char* name;
    const char* doc;
};

constexpr std::array kClasses{
    ErrorClass{Failure::Configuration, "ConfigurationError",
               "TZ4870_SIMULATE or TZ4870_BAUD holds something that cannot be used."},
    ErrorClass{Failure::NoDevice, "NoDeviceError", "No controller answers (\"No device detected\")."},
    ErrorClass{Failure::UnsupportedBoard, "UnsupportedBoardError",
               "A controller answers, but without a supported demo board."},
    ErrorClass{Failure::DeviceOpen, "DeviceOpenError",
               "The device cannot be opened; the message names each port and why."},
    ErrorClass{Failure::Read, "ReadError",
               "A sample could not be read (a bad reply, or the device is gone)."},
    ErrorClass{Failure::DeviceReset, "DeviceResetError", "The controller could not be reset."},
    ErrorClass{Failure::File, "FileError",
               "A data file cannot be read or written, is not a data file, or exists where a log would go."},
    ErrorClass{
        Failure::Analysis, "AnalysisError",
        "The record cannot give linearity()'s or sine()'s figures: too few codes or samples, the range "
        "not overdriven, a constant record, no tone."},
};

// Owned by the module, which lives as long as the interpreter.
std::array<PyObject*, kClasses.size()> classes{};

}  // namespace

void AddErrors(py::module_& module) {
    PyObject* base = PyErr_NewExceptionWithDoc(
        "tz4870.Error",
        "Every failure tz4870 reports. str(error) is the message tz4870-cli prints for the same\n"
        "fault, and error.exit_code the status it exits with.",
        PyExc_Exception, nullptr);
    if (base == nullptr) throw py::error_already_set();
    PyObject_SetAttrString(base, "exit_code", py::int_(1).ptr());
    module.add_object("Error", py::handle(base));
    for (std::size_t i = 0; i < kClasses.size(); ++i) {
        const std::string qualified = std::string("tz4870.") + kClasses[i].name;
        PyObject* type = PyErr_NewExceptionWithDoc(qualified.c_str(), kClasses[i].doc, base, nullptr);
        if (type == nullptr) throw py::error_already_set();
        PyObject_SetAttrString(type, "exit_code", py::int_(static_cast<int>(kClasses[i].failure)).ptr());
        module.add_object(kClasses[i].name, py::handle(type));
        classes[i] = type;
    }
}

Failure FailureOf(const HardwareException& error) {
    if (dynamic_cast<const NoControllerException*>(&error) != nullptr) return Failure::NoDevice;
    if (dynamic_cast<const NoDaughterBoardException*>(&error) != nullptr) return Failure::UnsupportedBoard;
    if (dynamic_cast<const OpenDeviceException*>(&error) != nullptr) return Failure::DeviceOpen;
    if (dynamic_cast<const ResetException*>(&error) != nullptr) return Failure::DeviceReset;
    return Failure::Read;
}

void Raise(Failure failure, const std::string& message) {
    for (std::size_t i = 0; i < kClasses.size(); ++i) {
        if (kClasses[i].failure == failure) PyErr_SetString(classes[i], message.c_str());
    }
    throw py::error_already_set();
}

}  // namespace tz4870::python
