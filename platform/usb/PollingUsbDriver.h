#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/usb/ForwardingUsbDriver.h"

namespace tz4870 {

// The driver as the main window's background searches see it: a serial
// device that failed the controller probe is left out of the listing for
// kRetryInterval after the failed search ended, then tried again, and is
// forgotten at once when it is unplugged. A board being swapped, or fitted
// after its controller was plugged in, is thus taken up within a second or
// so, while a device that is no controller (seconds of resets and time-outs
// per probe) cannot keep the search busy. The user's own commands forget
// the failures first and search every device again.
//
// Everything else passes through unchanged, so a link built on this driver
// talks to its device exactly as on the driver underneath.
class PollingUsbDriver : public ForwardingUsbDriver {
  public:
    // Monotonic time.
    using Clock = std::function<std::chrono::microseconds()>;

    static constexpr std::chrono::seconds kRetryInterval{1};

    // The retry interval runs on the driver's own clock (the simulated
    // backend's virtual one under test, where the probes' time-outs take no
    // time either).
    explicit PollingUsbDriver(std::shared_ptr<UsbDriver> inner);
    PollingUsbDriver(std::shared_ptr<UsbDriver> inner, Clock clock);

    // Brackets one attempt to open a link: the devices opened between the two
    // calls are the ones probed, and a failed attempt sets them aside.
    void BeginSearch();
    void EndSearch(bool succeeded);
    void ForgetFailures();
    // The devices the listing leaves out now.
    std::set<std::string> SetAside() const;

    int CountDevices(std::uint32_t& count) override;
    int GetDescription(std::uint32_t index, std::string& description) override;
    int GetSerialNumber(std::uint32_t index, std::string& serialNumber) override;
    int OpenBySerialNumber(const std::string& serialNumber, UsbHandle& handle) override;

  private:
    static Clock ClockFor(const std::shared_ptr<UsbDriver>& driver);
    bool HeldBack(const std::string& serial) const;

    Clock clock;
    mutable std::mutex mutex;
    bool searching = false;
    std::set<std::string> probed;
    // When each device's last failed search ended.
    std::map<std::string, std::chrono::microseconds> failedAt;
    // Indices underneath of the devices listed by the last CountDevices.
    std::vector<std::uint32_t> visible;
};

}  // namespace tz4870
