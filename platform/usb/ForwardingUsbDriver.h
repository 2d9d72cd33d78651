#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/usb/UsbDriver.h"

namespace tz4870 {

// A driver that passes every call to the driver underneath, the base of the
// decorators: each overrides only the calls it changes, so a call added to
// the interface reaches the backend through every decorator without each
// repeating it. Inner lets whoever needs the backend itself (the hot-plug
// monitor) see through the decorators.
class ForwardingUsbDriver : public UsbDriver {
  public:
    explicit ForwardingUsbDriver(std::shared_ptr<UsbDriver> inner);

    const std::shared_ptr<UsbDriver>& Inner() const { return inner; }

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
    int CloseToReopen(UsbHandle handle) override;
    void SleepMs(const std::string& serialNumber, std::uint32_t ms) override;
    bool SleepUnlessStopped(const std::string& serialNumber, std::uint32_t ms, LinkStop& stop) override;
    std::chrono::microseconds Now() const override;
    std::string OpenFailure(const std::string& serialNumber) const override;

  private:
    std::shared_ptr<UsbDriver> inner;
};

}  // namespace tz4870
