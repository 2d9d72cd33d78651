#include "platform/usb/SelectedDeviceUsbDriver.h"

#include <utility>

namespace tz4870 {

SelectedDeviceUsbDriver::SelectedDeviceUsbDriver(std::shared_ptr<UsbDriver> inner, std::string serialNumber)
    : ForwardingUsbDriver(std::move(inner)), selected(std::move(serialNumber)) {}

int SelectedDeviceUsbDriver::CountDevices(std::uint32_t& count) {
    found.reset();
    count = 0;
    std::uint32_t total = 0;
    const int status = Inner()->CountDevices(total);
    if (status != kUsbOk) return status;
    for (std::uint32_t index = 0; index < total && !found; ++index) {
        std::string serial;
        if (Inner()->GetSerialNumber(index, serial) == kUsbOk && serial == selected) found = index;
    }
    count = found ? 1 : 0;
    return kUsbOk;
}

int SelectedDeviceUsbDriver::GetDescription(std::uint32_t index, std::string& description) {
    if (index != 0 || !found) return kUsbDeviceNotFound;
    return Inner()->GetDescription(*found, description);
}

int SelectedDeviceUsbDriver::GetSerialNumber(std::uint32_t index, std::string& serialNumber) {
    if (index != 0 || !found) return kUsbDeviceNotFound;
    return Inner()->GetSerialNumber(*found, serialNumber);
}

int SelectedDeviceUsbDriver::OpenBySerialNumber(const std::string& serialNumber, UsbHandle& handle) {
    if (serialNumber != selected) return kUsbDeviceNotFound;
    return Inner()->OpenBySerialNumber(serialNumber, handle);
}

}  // namespace tz4870
