/*
 * Builds errors that remember where they were raised and sorts hardware errors into failure kinds.
 * Both constructors copy the source name into the error's own array, so the caller's string need
 * not outlive the call.
 */
#include "acquisition/Exceptions.h"

#include <cstring>

namespace tz4870 {

namespace {

// Bounded copy: at most 511 characters and the terminator, whatever the caller passes.
void CopySourceName(char (&target)[512], const char* sourceName) {
    // strncpy adds no terminator when a name fills all 511 characters, so the zeroed last byte
    // ends it; a null name reads as empty.
    std::memset(target, 0, sizeof target);
    if (sourceName != nullptr) {
        std::strncpy(target, sourceName, sizeof target - 1);
    }
}

}  // namespace

RuntimeException::RuntimeException(const std::string& message, const char* sourceName, std::int32_t line)
    : std::runtime_error(message), lineNumber(line) {
    CopySourceName(fileName, sourceName);
}

LogicError::LogicError(const std::string& message, const char* sourceName, std::int32_t line)
    : std::logic_error(message), lineNumber(line) {
    CopySourceName(fileName, sourceName);
}

FailureKind KindOf(const HardwareException& error) {
    if (dynamic_cast<const NoControllerException*>(&error) != nullptr) return FailureKind::NoDevice;
    if (dynamic_cast<const NoDaughterBoardException*>(&error) != nullptr)
        return FailureKind::UnsupportedBoard;
    if (dynamic_cast<const OpenDeviceException*>(&error) != nullptr) return FailureKind::DeviceOpen;
    if (dynamic_cast<const ResetException*>(&error) != nullptr) return FailureKind::DeviceReset;
    // ReadDataException and a plain HardwareException both end up here.
    return FailureKind::Read;
}

}  // namespace tz4870
