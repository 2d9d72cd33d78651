#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/usb/UsbDriver.h"

namespace tz4870 {

// The backend the environment asks for: the simulated controllers when
// TZ4870_SIMULATE is set to anything but "" or "0" (one per configuration
// of a '|'-separated list, HXSIM0001 first), otherwise the serial
// ports (USB serial adapters plus TZ4870_PORTS) at TZ4870_BAUD. Only the
// device listed under `device` is shown when that is given and not empty;
// without it, the one named by TZ4870_DEVICE. Throws std::invalid_argument
// with a readable message when TZ4870_SIMULATE or TZ4870_BAUD cannot be
// understood. `simulate`, when given, stands for TZ4870_SIMULATE (a script
// choosing the simulator without the environment).
std::shared_ptr<UsbDriver> MakeUsbDriverFromEnvironment(const std::optional<std::string>& device = std::nullopt,
                                                        const std::optional<std::string>& simulate = std::nullopt);

}  // namespace tz4870
