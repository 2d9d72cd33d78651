#include "platform/usb/ForwardingUsbDriver.h"

#include <utility>

namespace tz4870 {

ForwardingUsbDriver::ForwardingUsbDriver(std::shared_ptr<UsbDriver> inner) : inner(std::move(inner)) {}

int ForwardingUsbDriver::CountDevices(std::uint32_t& count) {
    return inner->CountDevices(count);
}

int ForwardingUsbDriver::GetDescription(std::uint32_t index, std::string& description) {
    return inner->GetDescription(index, description);
}

int ForwardingUsbDriver::GetSerialNumber(std::uint32_t index, std::string& serialNumber) {
    return inner->GetSerialNumber(index, serialNumber);
}

int ForwardingUsbDriver::OpenBySerialNumber(const std::string& serialNumber, UsbHandle& handle) {
    return inner->OpenBySerialNumber(serialNumber, handle);
}

int ForwardingUsbDriver::Purge(UsbHandle handle, unsigned mask) {
    return inner->Purge(handle, mask);
}

int ForwardingUsbDriver::SetTimeouts(UsbHandle handle, std::uint32_t readMs, std::uint32_t writeMs) {
    return inner->SetTimeouts(handle, readMs, writeMs);
}

int ForwardingUsbDriver::SetChars(UsbHandle handle, char eventChar, bool eventEnabled, char errorChar,
                                  bool errorEnabled) {
    return inner->SetChars(handle, eventChar, eventEnabled, errorChar, errorEnabled);
}

int ForwardingUsbDriver::Write(UsbHandle handle, const void* data, std::size_t count, std::size_t& written) {
    return inner->Write(handle, data, count, written);
}

int ForwardingUsbDriver::Read(UsbHandle handle, void* buffer, std::size_t count, std::size_t& received) {
    return inner->Read(handle, buffer, count, received);
}

int ForwardingUsbDriver::GetQueueStatus(UsbHandle handle, std::size_t& receiveQueue) {
    return inner->GetQueueStatus(handle, receiveQueue);
}

int ForwardingUsbDriver::Close(UsbHandle handle) {
    return inner->Close(handle);
}

int ForwardingUsbDriver::CloseToReopen(UsbHandle handle) {
    return inner->CloseToReopen(handle);
}

void ForwardingUsbDriver::SleepMs(const std::string& serialNumber, std::uint32_t ms) {
    inner->SleepMs(serialNumber, ms);
}

bool ForwardingUsbDriver::SleepUnlessStopped(const std::string& serialNumber, std::uint32_t ms,
                                             LinkStop& stop) {
    return inner->SleepUnlessStopped(serialNumber, ms, stop);
}

std::chrono::microseconds ForwardingUsbDriver::Now() const {
    return inner->Now();
}

std::string ForwardingUsbDriver::OpenFailure(const std::string& serialNumber) const {
    return inner->OpenFailure(serialNumber);
}

}  // namespace tz4870
