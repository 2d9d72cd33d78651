/*
 * Lists the devices and keeps the serials of those with a known part, telling a listing that
 * failed (nothing) from one that found none (an empty list).
 */
#include "tools/cli/ControllerListing.h"

#include <ostream>
#include <stdexcept>

#include "session/DeviceManager.h"

namespace tz4870 {

std::optional<std::vector<std::string>> ListedControllers(std::ostream& err) {
    std::vector<ListedDevice> devices;
    try {
        devices = DeviceManager::ForEnvironment()->List();
    } catch (const std::invalid_argument& error) {
        err << error.what() << '\n';
        return std::nullopt;
    }
    std::vector<std::string> controllers;
    for (const auto& device : devices) {
        // Without a serial there is nothing to select the device by.
        if (device.part && !device.serialNumber.empty()) controllers.push_back(device.serialNumber);
    }
    return controllers;
}

}  // namespace tz4870
