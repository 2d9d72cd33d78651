/*
 * Presents an inner driver as if at most one device, the one with the selected serial number, were
 * attached. CountDevices looks it up and remembers its inner index; the calls that take an index
 * accept only 0 and use that memory, so they find nothing until a listing has succeeded. Opening
 * goes by serial number and does not depend on that lookup; from then on the inner driver's own
 * handles are used.
 */
#include "platform/usb/SelectedDeviceUsbDriver.h"

#include <utility>

namespace tz4870 {

SelectedDeviceUsbDriver::SelectedDeviceUsbDriver(std::shared_ptr<UsbDriver> inner, std::string serialNumber)
    : inner(std::move(inner)), selected(std::move(serialNumber)) {}

int SelectedDeviceUsbDriver::CountDevices(std::uint32_t& count) {
    // Forgotten first, so that a failed listing leaves no stale index behind.
    found.reset();
    count = 0;
    std::uint32_t total = 0;
    const int status = inner->CountDevices(total);
    if (status != kUsbOk) return status;
    for (std::uint32_t index = 0; index < total && !found; ++index) {
        std::string serial;
        // A device whose serial number cannot be read is passed over; the first match ends the
        // loop.
        if (inner->GetSerialNumber(index, serial) == kUsbOk && serial == selected) found = index;
    }
    count = found ? 1 : 0;
    return kUsbOk;
}

int SelectedDeviceUsbDriver::GetDescription(std::uint32_t index, std::string& description) {
    // The position underneath differs from the one shown: if the device is third there, found
    // holds 2, yet callers address it as 0.
    if (index != 0 || !found) return kUsbDeviceNotFound;
    return inner->GetDescription(*found, description);
}

int SelectedDeviceUsbDriver::GetSerialNumber(std::uint32_t index, std::string& serialNumber) {
    if (index != 0 || !found) return kUsbDeviceNotFound;
    return inner->GetSerialNumber(*found, serialNumber);
}

int SelectedDeviceUsbDriver::OpenBySerialNumber(const std::string& serialNumber, UsbHandle& handle) {
    // Refused before the inner driver is reached, so a device that belongs to another process is
    // not disturbed.
    if (serialNumber != selected) return kUsbDeviceNotFound;
    return inner->OpenBySerialNumber(serialNumber, handle);
}

int SelectedDeviceUsbDriver::Purge(UsbHandle handle, unsigned mask) {
    return inner->Purge(handle, mask);
}

int SelectedDeviceUsbDriver::SetTimeouts(UsbHandle handle, std::uint32_t readMs, std::uint32_t writeMs) {
    return inner->SetTimeouts(handle, readMs, writeMs);
}

int SelectedDeviceUsbDriver::SetChars(UsbHandle handle, char eventChar, bool eventEnabled, char errorChar,
                                      bool errorEnabled) {
    return inner->SetChars(handle, eventChar, eventEnabled, errorChar, errorEnabled);
}

int SelectedDeviceUsbDriver::Write(UsbHandle handle, const void* data, std::size_t count,
                                   std::size_t& written) {
    return inner->Write(handle, data, count, written);
}

int SelectedDeviceUsbDriver::Read(UsbHandle handle, void* buffer, std::size_t count, std::size_t& received) {
    return inner->Read(handle, buffer, count, received);
}

int SelectedDeviceUsbDriver::GetQueueStatus(UsbHandle handle, std::size_t& receiveQueue) {
    return inner->GetQueueStatus(handle, receiveQueue);
}

int SelectedDeviceUsbDriver::Close(UsbHandle handle) {
    return inner->Close(handle);
}

void SelectedDeviceUsbDriver::SleepMs(std::uint32_t ms) {
    inner->SleepMs(ms);
}

// Passed on for any serial number, not just the selected one.
std::string SelectedDeviceUsbDriver::OpenFailure(const std::string& serialNumber) const {
    return inner->OpenFailure(serialNumber);
}

}  // namespace tz4870
