#include "platform/usb/PollingUsbDriver.h"

#include <utility>

namespace tz4870 {

// Passes inner by copy to both arguments: moving it could leave ClockFor an empty pointer, as the
// order of evaluation is not fixed.
PollingUsbDriver::PollingUsbDriver(std::shared_ptr<UsbDriver> inner)
    : PollingUsbDriver(inner, ClockFor(inner)) {}

PollingUsbDriver::PollingUsbDriver(std::shared_ptr<UsbDriver> inner, Clock clock)
    : ForwardingUsbDriver(std::move(inner)), clock(std::move(clock)) {}

PollingUsbDriver::Clock PollingUsbDriver::ClockFor(const std::shared_ptr<UsbDriver>& driver) {
    // The driver outlives the clock: this driver holds it.
    return [raw = driver.get()] { return raw->Now(); };
}

// The caller must hold the mutex, which is not recursive. A failure stamped at 5.0 s holds the
// device back at 5.9 s but no longer at 6.0 s.
bool PollingUsbDriver::HeldBack(const std::string& serial) const {
    const auto failed = failedAt.find(serial);
    return failed != failedAt.end() && clock() - failed->second < kRetryInterval;
}

void PollingUsbDriver::BeginSearch() {
    std::lock_guard lock(mutex);
    searching = true;
    probed.clear();
}

void PollingUsbDriver::EndSearch(bool succeeded) {
    std::lock_guard lock(mutex);
    if (!succeeded) {
        // One reading for the whole search, so its devices come back into the listing together.
        const auto now = clock();
        for (const auto& serial : probed) failedAt[serial] = now;
    }
    searching = false;
    probed.clear();
}

void PollingUsbDriver::ForgetFailures() {
    std::lock_guard lock(mutex);
    failedAt.clear();
}

std::set<std::string> PollingUsbDriver::SetAside() const {
    std::lock_guard lock(mutex);
    std::set<std::string> heldBack;
    for (const auto& [serial, when] : failedAt)
        if (HeldBack(serial)) heldBack.insert(serial);
    return heldBack;
}

int PollingUsbDriver::CountDevices(std::uint32_t& count) {
    std::uint32_t total = 0;
    const int status = Inner()->CountDevices(total);
    std::lock_guard lock(mutex);
    visible.clear();
    if (status != kUsbOk) {
        count = 0;
        return status;
    }
    std::set<std::string> present;
    for (std::uint32_t index = 0; index < total; ++index) {
        std::string serial;
        // A device whose serial number cannot be read cannot have failed a
        // probe; the link's search skips it by itself.
        if (Inner()->GetSerialNumber(index, serial) == kUsbOk) {
            present.insert(serial);
            if (HeldBack(serial)) continue;
        }
        visible.push_back(index);
    }
    std::erase_if(failedAt, [&](const auto& failure) { return !present.contains(failure.first); });
    count = static_cast<std::uint32_t>(visible.size());
    return kUsbOk;
}

int PollingUsbDriver::GetDescription(std::uint32_t index, std::string& description) {
    std::uint32_t underlying = 0;
    {
        std::lock_guard lock(mutex);
        if (index >= visible.size()) return kUsbDeviceNotFound;
        underlying = visible[index];
    }
    return Inner()->GetDescription(underlying, description);
}

int PollingUsbDriver::GetSerialNumber(std::uint32_t index, std::string& serialNumber) {
    std::uint32_t underlying = 0;
    {
        std::lock_guard lock(mutex);
        if (index >= visible.size()) return kUsbDeviceNotFound;
        underlying = visible[index];
    }
    return Inner()->GetSerialNumber(underlying, serialNumber);
}

int PollingUsbDriver::OpenBySerialNumber(const std::string& serialNumber, UsbHandle& handle) {
    {
        std::lock_guard lock(mutex);
        if (searching) probed.insert(serialNumber);
    }
    return Inner()->OpenBySerialNumber(serialNumber, handle);
}

}  // namespace tz4870
