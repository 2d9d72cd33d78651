#pragma once

#include <span>

namespace tz4870 {

// What went wrong, in the words every front end shares: the command line
// turns a kind into its exit status, the Python module into its exception
// class, from the one table below.
enum class FailureKind {
    Usage,             // an argument the request may not ask for
    Configuration,     // TZ4870_SIMULATE, TZ4870_BAUD or a simulator setting that cannot be used
    NoDevice,          // no controller answers
    UnsupportedBoard,  // a controller without a supported board
    DeviceOpen,        // the device cannot be opened
    Read,              // a sample could not be read
    DeviceReset,       // the controller could not be reset
    File,              // a file cannot be read or written, or may not be written
    EmptyRecord,       // a record without a single code to analyse
    Analysis,          // the record cannot give an analysis's figures
};

struct FailureClass {
    FailureKind kind;
    int exitStatus;
    // The module's exception: a tz4870.Error subclass, or one of Python's own
    // (ValueError) where a script expects that.
    const char* pythonClass;
    bool pythonBuiltin;
    const char* pythonDoc;
};

std::span<const FailureClass> FailureClasses();
const FailureClass& ClassOf(FailureKind kind);
inline int ExitStatusOf(FailureKind kind) {
    return ClassOf(kind).exitStatus;
}

}  // namespace tz4870
