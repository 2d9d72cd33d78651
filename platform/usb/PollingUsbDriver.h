#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/usb/UsbDriver.h"

namespace tz4870 {

// The driver as the main window's background searches see it: a serial
// device that failed the controller probe once is left out of the listing
// until it has been unplugged. Probing a device that is not a controller
// costs seconds of resets and time-outs, which the 15 ms poll would otherwise
// spend on the user interface thread on every tick. The user's own commands
// forget those failures first and search every device again.
//
// Everything else passes through unchanged, so a link built on this driver
// talks to its device exactly as on the driver underneath.
class PollingUsbDriver : public UsbDriver {
  public:
    explicit PollingUsbDriver(std::shared_ptr<UsbDriver> inner);

    // Brackets one attempt to open a link: the devices opened between the two
    // calls are the ones probed, and a failed attempt sets them aside.
    void BeginSearch();
    void EndSearch(bool succeeded);
    void ForgetFailures();
    std::set<std::string> SetAside() const;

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
    void SleepMs(std::uint32_t ms) override;
    std::string OpenFailure(const std::string& serialNumber) const override;

  private:
    std::shared_ptr<UsbDriver> inner;
    mutable std::mutex mutex;
    bool searching = false;
    std::set<std::string> probed;
    std::set<std::string> setAside;
    // Indices underneath of the devices listed by the last CountDevices.
    std::vector<std::uint32_t> visible;
};

}  // namespace tz4870
