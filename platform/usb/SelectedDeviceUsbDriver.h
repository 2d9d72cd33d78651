#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/usb/UsbDriver.h"

namespace tz4870 {

// The driver narrowed to the one device listed under a given serial number:
// the listing shows that device or nothing, and no other device can be
// opened. Several processes, each given its own serial number, so run
// several controllers side by side without ever probing each other's.
// Everything else passes through unchanged.
class SelectedDeviceUsbDriver : public UsbDriver {
  public:
    SelectedDeviceUsbDriver(std::shared_ptr<UsbDriver> inner, std::string serialNumber);

    int CountDevices(std::uint32_t& count) override;
    int GetDescription(std::uint32_t index, std::string& description) override;
    int GetSerialNumber(std::uint32_t index, std::string& serialNumber) override;
    int OpenBySerialNumber(const std::string& serialNumber, UsbHandle& handle) override;
    int Purge(UsbHandle handle, unsigned mask) override;
    int SetTimeouts(UsbHandle handle, std::uint32_t readMs, std::uint32_t writeMs) override;
    int SetChars(UsbHandle handle, char eventChar, bool eventEnabled, char errorChar,
                 bool errorEnabled) override;
    int Write(UsbHandle handle, const void* data, std::size_t count, std::size_t& written) override;
    int Read(UsbHandle handle, void* buffer, std::size_t count, std::size_t& received) override;
    int GetQueueStatus(UsbHandle handle, std::size_t& receiveQueue) override;
    int Close(UsbHandle handle) override;
    void SleepMs(std::uint32_t ms) override;
    std::string OpenFailure(const std::string& serialNumber) const override;

    const std::string& Selected() const { return selected; }

  private:
    std::shared_ptr<UsbDriver> inner;
    std::string selected;
    // Index underneath of the selected device at the last CountDevices.
    std::optional<std::uint32_t> found;
};

}  // namespace tz4870
