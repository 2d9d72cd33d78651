#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "rules/FailureKind.h"

namespace tz4870 {

// The error family thrown below the user interface. Each error records the
// source name and line of the site that raised it; those line numbers are
// stable identifiers of the raising sites (tests and callers key on them),
// so raising sites pass them explicitly rather than through __LINE__.
class RuntimeException : public std::runtime_error {
  public:
    RuntimeException(const std::string& message, const char* sourceName, std::int32_t line);

    const char* SourceName() const { return fileName; }
    std::int32_t LineNumber() const { return lineNumber; }

  private:
    char fileName[512];
    std::int32_t lineNumber;
};

class HardwareException : public RuntimeException {
    using RuntimeException::RuntimeException;
};
class NoControllerException : public HardwareException {
    using HardwareException::HardwareException;
};
class NoDaughterBoardException : public HardwareException {
    using HardwareException::HardwareException;
};
class OpenDeviceException : public HardwareException {
    using HardwareException::HardwareException;
};
class ReadDataException : public HardwareException {
    using HardwareException::HardwareException;
};
class ResetException : public HardwareException {
    using HardwareException::HardwareException;
};

// A stop requested by another thread (LinkStop) cut a wait of the link
// short: no failure, the run or search just ends. The device is left open
// (a reset in the middle of its close and reopen reopens it first).
class StoppedException : public std::runtime_error {
  public:
    StoppedException() : std::runtime_error("stopped") {}
};

// The kind of failure a hardware error stands for (NoDevice, UnsupportedBoard,
// DeviceOpen, Read or DeviceReset).
FailureKind KindOf(const HardwareException& error);

class LogicError : public std::logic_error {
  public:
    LogicError(const std::string& message, const char* sourceName, std::int32_t line);

    const char* SourceName() const { return fileName; }
    std::int32_t LineNumber() const { return lineNumber; }

  private:
    char fileName[512];
    std::int32_t lineNumber;
};

}  // namespace tz4870
