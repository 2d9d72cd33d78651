#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "platform/usb/UsbDriver.h"

class HardwareException;

// Exit statuses shared by the commands that talk to the controller.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 2;

// The driver the environment selects (TZ4870_SIMULATE, TZ4870_PORTS); null
// after telling `err` why the configuration cannot be used.
std::shared_ptr<UsbDriver> MakeCliDriver(std::ostream& err);

// Prints the error's message and gives the command's exit status: 3 no
// controller, 4 no supported board, 5 open failure, 6 read failure, 7 reset
// failure.
int ReportHardwareError(const HardwareException& error, std::ostream& err);

// A non-negative whole number, or nothing.
std::optional<long long> ParseCount(const std::string& text);
