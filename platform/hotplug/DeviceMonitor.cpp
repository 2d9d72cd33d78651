#include "platform/hotplug/DeviceMonitor.h"

#include <utility>

#include "platform/hotplug/SimulatedDeviceMonitor.h"
#include "platform/hotplug/UdevDeviceMonitor.h"
#include "platform/usb/UsbDriver.h"
#include "platform/usb/UsbPlugNotifier.h"

namespace tz4870 {

std::unique_ptr<DeviceMonitor> MakeDeviceMonitor(const std::shared_ptr<UsbDriver>& driver) {
    if (auto notifier = std::dynamic_pointer_cast<UsbPlugNotifier>(driver))
        return std::make_unique<SimulatedDeviceMonitor>(std::move(notifier));
    return std::make_unique<UdevDeviceMonitor>();
}

}  // namespace tz4870
