#include "platform/usb/ClaimingUsbDriver.h"

#include <algorithm>
#include <utility>

namespace tz4870 {

ClaimingUsbDriver::ClaimingUsbDriver(std::shared_ptr<UsbDriver> inner,
                                     std::shared_ptr<DeviceClaims> deviceClaims, std::string holder)
    : ForwardingUsbDriver(std::move(inner)), claims(std::move(deviceClaims)), holderName(std::move(holder)) {}

ClaimingUsbDriver::~ClaimingUsbDriver() {
    for (const auto& [handle, serialNumber] : open) claims->Release(serialNumber, this);
    for (const auto& serialNumber : reopening) claims->Release(serialNumber, this);
}

int ClaimingUsbDriver::OpenBySerialNumber(const std::string& serialNumber, UsbHandle& handle) {
    if (const auto holder = claims->Claim(serialNumber, this, holderName)) {
        std::lock_guard guard(mutex);
        refusals[serialNumber] = serialNumber + " is in use by " + *holder;
        return kUsbDeviceNotOpened;
    }
    {
        std::lock_guard guard(mutex);
        refusals.erase(serialNumber);
        reopening.erase(serialNumber);
    }
    const int status = Inner()->OpenBySerialNumber(serialNumber, handle);
    if (status != kUsbOk) {
        ReleaseUnlessOpen(serialNumber);
        return status;
    }
    std::lock_guard guard(mutex);
    open[handle] = serialNumber;
    return status;
}

int ClaimingUsbDriver::Close(UsbHandle handle) {
    std::string serialNumber;
    {
        std::lock_guard guard(mutex);
        const auto it = open.find(handle);
        if (it != open.end()) {
            serialNumber = it->second;
            open.erase(it);
        }
    }
    const int status = Inner()->Close(handle);
    if (!serialNumber.empty()) ReleaseUnlessOpen(serialNumber);
    return status;
}

int ClaimingUsbDriver::CloseToReopen(UsbHandle handle) {
    {
        std::lock_guard guard(mutex);
        const auto it = open.find(handle);
        if (it != open.end()) {
            reopening.insert(it->second);
            open.erase(it);
        }
    }
    return Inner()->CloseToReopen(handle);
}

std::string ClaimingUsbDriver::OpenFailure(const std::string& serialNumber) const {
    {
        std::lock_guard guard(mutex);
        const auto it = refusals.find(serialNumber);
        if (it != refusals.end()) return it->second;
    }
    return Inner()->OpenFailure(serialNumber);
}

void ClaimingUsbDriver::ReleaseUnlessOpen(const std::string& serialNumber) {
    {
        std::lock_guard guard(mutex);
        if (reopening.contains(serialNumber)) return;
        const bool stillOpen = std::any_of(open.begin(), open.end(),
                                           [&](const auto& entry) { return entry.second == serialNumber; });
        if (stillOpen) return;
    }
    claims->Release(serialNumber, this);
}

}  // namespace tz4870
