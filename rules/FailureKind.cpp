/*
 * Ties each failure kind to its exit status and Python exception in one constant table, and looks
 * kinds up in it. The lookup compares the kind field and not the position, so rows may be
 * reordered, except that the first one doubles as the fallback.
 */
#include "rules/FailureKind.h"

#include <array>

namespace tz4870 {

namespace {

// Exit statuses are not unique: Usage and Configuration share 2, File and EmptyRecord share 8. A
// status therefore cannot be turned back into a kind.
constexpr std::array kClasses{
    FailureClass{FailureKind::Usage, 2, "ValueError", true, ""},
    FailureClass{FailureKind::Configuration, 2, "ConfigurationError", false,
                 "TZ4870_SIMULATE (or simulate=), TZ4870_BAUD holds something that cannot be used."},
    FailureClass{FailureKind::NoDevice, 3, "NoDeviceError", false,
                 "No controller answers (\"No device detected\")."},
    FailureClass{FailureKind::UnsupportedBoard, 4, "UnsupportedBoardError", false,
                 "A controller answers, but without a supported demo board."},
    FailureClass{FailureKind::DeviceOpen, 5, "DeviceOpenError", false,
                 "The device cannot be opened; the message names each port and why."},
    FailureClass{FailureKind::Read, 6, "ReadError", false,
                 "A sample could not be read (a bad reply, or the device is gone)."},
    FailureClass{FailureKind::DeviceReset, 7, "DeviceResetError", false,
                 "The controller could not be reset."},
    FailureClass{FailureKind::File, 8, "FileError", false,
                 "A data file cannot be read or written, is not a data file, or exists where a log would go; "
                 "or the output is a folder, a pipe or a device."},
    FailureClass{FailureKind::EmptyRecord, 8, "ValueError", true, ""},
    FailureClass{FailureKind::Analysis, 9, "AnalysisError", false,
                 "The record cannot give an analysis's figures: too few codes or samples, the range not "
                 "overdriven, a constant record, no tone."},
};

}  // namespace

// The span views static storage, so callers may keep it.
std::span<const FailureClass> FailureClasses() {
    return kClasses;
}

const FailureClass& ClassOf(FailureKind kind) {
    for (const FailureClass& failureClass : kClasses) {
        if (failureClass.kind == kind) return failureClass;
    }
    // Reached only by a kind without a row, which then counts as Usage with exit status 2. A new
    // kind needs its own row.
    return kClasses.front();
}

}  // namespace tz4870
