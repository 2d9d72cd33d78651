/*
 * Builds the UsbDriver a program talks through, from optional arguments and TZ4870_ environment
 * variables. MakeUsbDriverFromEnvironment first has MakeBackend choose simulated controllers or
 * serial ports, then wraps the result in a SelectedDeviceUsbDriver if one device was named. An
 * argument that is given displaces its variable even when it is empty. Nothing is cached, so a
 * later call sees the environment as it is then.
 */
#include "backends/UsbDriverFromEnvironment.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/usb/SelectedDeviceUsbDriver.h"
#include "platform/usb/SerialUsbDriver.h"
#include "sim/SimulatedUsbDriver.h"

namespace tz4870 {

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and an empty one look the same to the callers.
    return value != nullptr ? value : "";
}

std::uint32_t BaudFromEnvironment() {
    const std::string text = Environment("TZ4870_BAUD");
    if (text.empty()) return SerialUsbDriver::kPowerOnBaud;
    // Nine digits at most keeps the value within 32 bits (999999999) and stoul from throwing;
    // "-9600" or "9600x" becomes 0 and goes through the same check as a number.
    const bool digits = text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
    const auto baud = digits ? static_cast<std::uint32_t>(std::stoul(text)) : 0u;
    if (!SerialUsbDriver::IsSupportedBaud(baud)) {
        throw std::invalid_argument("TZ4870_BAUD: '" + text +
                                    "' is not a rate the serial port can be set to (for example 9600 or "
                                    "115200)");
    }
    return baud;
}

std::shared_ptr<UsbDriver> MakeBackend(const std::optional<std::string>& simulated) {
    // A given but empty `simulated` selects the serial ports whatever TZ4870_SIMULATE says.
    const std::string simulate = simulated.value_or(Environment("TZ4870_SIMULATE"));
    if (!simulate.empty() && simulate != "0") {
        const std::vector<SimulationConfig> configs = SimulationConfig::ParseList(simulate);
        // One real-time configuration in the list is enough to put the driver on real time.
        const bool allVirtual =
            std::all_of(configs.begin(), configs.end(),
                        [](const SimulationConfig& config) { return config.virtualClock; });
        auto driver =
            std::make_shared<SimulatedUsbDriver>(allVirtual ? SimClock::Mode::Virtual : SimClock::Mode::Real);
        // One controller alone keeps time on the driver's clock, as it always
        // has; several each keep their own, so that one's waits never move
        // another's time and each serves what it would serve alone.
        for (const auto& config : configs) {
            if (configs.size() == 1) {
                driver->AddController(config);
            } else {
                driver->AddControllerWithOwnClock(config);
            }
        }
        return driver;
    }
    // TZ4870_BAUD is read on this path alone, so a bad value goes unnoticed while the simulator is
    // in use.
    return std::make_shared<SerialUsbDriver>(Environment("TZ4870_PORTS"), BaudFromEnvironment());
}

}  // namespace

std::shared_ptr<UsbDriver> MakeUsbDriverFromEnvironment(const std::optional<std::string>& device,
                                                        const std::optional<std::string>& simulate) {
    auto backend = MakeBackend(simulate);
    const std::string chosen = device.value_or(Environment("TZ4870_DEVICE"));
    // An empty `device` argument ends here too, and so lifts a restriction set by TZ4870_DEVICE.
    if (chosen.empty()) return backend;
    return std::make_shared<SelectedDeviceUsbDriver>(std::move(backend), chosen);
}

}  // namespace tz4870
