/*
 * Chooses a monitor from the runtime type of the driver's backend. MakeDeviceMonitor strips the
 * forwarding drivers first, since the casts that follow look only at the object they are given. A
 * plug notifier is tried before the serial driver, and udev alone is the fallback.
 */
#include "platform/hotplug/DeviceMonitor.h"

#include <utility>

#include "platform/hotplug/SerialListingMonitor.h"
#include "platform/hotplug/SimulatedDeviceMonitor.h"
#include "platform/hotplug/UdevDeviceMonitor.h"
#include "platform/usb/ForwardingUsbDriver.h"
#include "platform/usb/SerialUsbDriver.h"
#include "platform/usb/UsbDriver.h"
#include "platform/usb/UsbPlugNotifier.h"

namespace tz4870 {

namespace {

// A decorator (the one device TZ4870_DEVICE selects, the window's polling)
// neither announces plugging nor keeps a listing: its backend does.
std::shared_ptr<UsbDriver> BackendOf(std::shared_ptr<UsbDriver> driver) {
    // Decorators may be nested, so this repeats until the cast fails; a null driver fails it at
    // once and comes back as null.
    while (auto decorator = std::dynamic_pointer_cast<ForwardingUsbDriver>(driver))
        driver = decorator->Inner();
    return driver;
}

}  // namespace

std::unique_ptr<DeviceMonitor> MakeDeviceMonitor(const std::shared_ptr<UsbDriver>& decorated) {
    const auto driver = BackendOf(decorated);
    if (auto notifier = std::dynamic_pointer_cast<UsbPlugNotifier>(driver))
        return std::make_unique<SimulatedDeviceMonitor>(std::move(notifier));
    if (auto serial = std::dynamic_pointer_cast<SerialUsbDriver>(driver))
        return std::make_unique<SerialListingMonitor>(std::make_unique<UdevDeviceMonitor>(),
                                                      std::move(serial));
    return std::make_unique<UdevDeviceMonitor>();
}

}  // namespace tz4870
