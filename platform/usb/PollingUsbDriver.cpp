#include "platform/usb/PollingUsbDriver.h"

#include <utility>

namespace tz4870 {

PollingUsbDriver::PollingUsbDriver(std::shared_ptr<UsbDriver> inner)
    : PollingUsbDriver(inner, ClockFor(inner)) {}

PollingUsbDriver::PollingUsbDriver(std::shared_ptr<UsbDriver> inner, Clock clock)
    : inner(std::move(inner)), clock(std::move(clock)) {}

PollingUsbDriver::Clock PollingUsbDriver::ClockFor(const std::shared_ptr<UsbDriver>& driver) {
    // The driver outlives the clock: this driver holds it.
    return [raw = driver.get()] { return raw->Now(); };
}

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
    const int status = inner->CountDevices(total);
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
        if (inner->GetSerialNumber(index, serial) == kUsbOk) {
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
    return inner->GetDescription(underlying, description);
}

int PollingUsbDriver::GetSerialNumber(std::uint32_t index, std::string& serialNumber) {
    std::uint32_t underlying = 0;
    {
        std::lock_guard lock(mutex);
        if (index >= visible.size()) return kUsbDeviceNotFound;
        underlying = visible[index];
    }
    return inner->GetSerialNumber(underlying, serialNumber);
}

int PollingUsbDriver::OpenBySerialNumber(const std::string& serialNumber, UsbHandle& handle) {
    {
        std::lock_guard lock(mutex);
        if (searching) probed.insert(serialNumber);
    }
    return inner->OpenBySerialNumber(serialNumber, handle);
}

int PollingUsbDriver::Purge(UsbHandle handle, unsigned mask) {
    return inner->Purge(handle, mask);
}

int PollingUsbDriver::SetTimeouts(UsbHandle handle, std::uint32_t readMs, std::uint32_t writeMs) {
    return inner->SetTimeouts(handle, readMs, writeMs);
}

int PollingUsbDriver::SetChars(UsbHandle handle, char eventChar, bool eventEnabled, char errorChar,
                               bool errorEnabled) {
    return inner->SetChars(handle, eventChar, eventEnabled, errorChar, errorEnabled);
}

int PollingUsbDriver::Write(UsbHandle handle, const void* data, std::size_t count, std::size_t& written) {
    return inner->Write(handle, data, count, written);
}

int PollingUsbDriver::Read(UsbHandle handle, void* buffer, std::size_t count, std::size_t& received) {
    return inner->Read(handle, buffer, count, received);
}

int PollingUsbDriver::GetQueueStatus(UsbHandle handle, std::size_t& receiveQueue) {
    return inner->GetQueueStatus(handle, receiveQueue);
}

int PollingUsbDriver::Close(UsbHandle handle) {
    return inner->Close(handle);
}

void PollingUsbDriver::SleepMs(std::uint32_t ms) {
    inner->SleepMs(ms);
}

std::string PollingUsbDriver::OpenFailure(const std::string& serialNumber) const {
    return inner->OpenFailure(serialNumber);
}

}  // namespace tz4870
