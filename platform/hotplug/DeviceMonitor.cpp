/*
 * Finds the monitor by asking, through dynamic casts, which interface the driver object offers;
 * the first cast that succeeds decides.
 */
#include "platform/hotplug/DeviceMonitor.h"

#include <utility>

#include "platform/hotplug/SerialListingMonitor.h"
#include "platform/hotplug/SimulatedDeviceMonitor.h"
#include "platform/hotplug/UdevDeviceMonitor.h"
#include "platform/usb/SerialUsbDriver.h"
#include "platform/usb/UsbDriver.h"
#include "platform/usb/UsbPlugNotifier.h"

namespace tz4870 {

std::unique_ptr<DeviceMonitor> MakeDeviceMonitor(const std::shared_ptr<UsbDriver>& driver) {
    if (auto notifier = std::dynamic_pointer_cast<UsbPlugNotifier>(driver))
        return std::make_unique<SimulatedDeviceMonitor>(std::move(notifier));
    if (auto serial = std::dynamic_pointer_cast<SerialUsbDriver>(driver))
        return std::make_unique<SerialListingMonitor>(std::make_unique<UdevDeviceMonitor>(),
                                                      std::move(serial));
    // A null driver fails both casts as well, so it ends here with the plain udev monitor instead
    // of an error.
    return std::make_unique<UdevDeviceMonitor>();
}

}  // namespace tz4870
