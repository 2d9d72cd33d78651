/*
 * Walks the driver's listing and collects, in listing order, the failure text it gives for each
 * readable serial number.
 */
#include "platform/usb/OpenFailures.h"

#include <cstdint>

#include "platform/usb/UsbDriver.h"

namespace tz4870 {

std::vector<std::string> OpenFailures(UsbDriver& driver) {
    std::vector<std::string> reasons;
    std::uint32_t count = 0;
    // A failed listing counts as no devices, whatever was left in count.
    if (driver.CountDevices(count) != kUsbOk) count = 0;
    for (std::uint32_t index = 0; index < count; ++index) {
        std::string serial;
        if (driver.GetSerialNumber(index, serial) != kUsbOk) continue;
        std::string reason = driver.OpenFailure(serial);
        if (!reason.empty()) reasons.push_back(std::move(reason));
    }
    return reasons;
}

}  // namespace tz4870
