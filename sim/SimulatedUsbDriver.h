#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/usb/UsbDriver.h"
#include "platform/usb/UsbPlugNotifier.h"
#include "sim/SimClock.h"
#include "sim/SimulationConfig.h"
#include "sim/VirtualController.h"

namespace tz4870 {

// The in-process backend: one or more virtual controllers behind the driver
// calls. With the virtual clock every wait is instant; with the real clock a
// sample takes about as long as on the hardware. The controllers share the
// driver's clock, or each keeps its own (AddControllerWithOwnClock), so that
// several read side by side each serve what they would serve alone.
// Plugging and unplugging (by the tests, or by the unplug fault) is
// announced to the plug listeners.
class SimulatedUsbDriver : public UsbDriver, public UsbPlugNotifier {
  public:
    struct DeviceStats {
        int opens = 0;
        int closes = 0;
        int failedOpens = 0;
        bool open = false;
        bool present = false;
        std::int64_t samplesServed = 0;
        int resyncBlocks = 0;
        int hellosSent = 0;
        int mostSamplesOwed = 0;  // the host's read-ahead as the controller saw it
        std::uint32_t readTimeoutMs = 0;
        std::uint32_t writeTimeoutMs = 0;
        bool eventCharEnabled = false;
    };

    explicit SimulatedUsbDriver(SimClock::Mode mode = SimClock::Mode::Virtual);

    // Adds a controller on the driver's clock and returns its serial number,
    // HXSIM0001 for the first added, HXSIM0002 for the second and so on;
    // with the nodevice fault nothing is listed (the number is used up all
    // the same) and the result is empty.
    std::string AddController(const SimulationConfig& config);
    // The same, the controller on a clock of its own, virtual or real as
    // the configuration asks.
    std::string AddControllerWithOwnClock(const SimulationConfig& config);
    void Unplug(const std::string& serialNumber);
    void Plug(const std::string& serialNumber);
    // Another demo board fitted to the controller while it stays plugged
    // in: no plug event, the next probe meets the new board.
    void SwapBoard(const std::string& serialNumber, const SimulationConfig& config);
    DeviceStats Stats(const std::string& serialNumber) const;
    // The driver's clock, which the controllers added on it share.
    SimClock& Clock() { return clock; }
    // The clock a controller keeps (the driver's unless it has its own).
    SimClock& ClockOf(const std::string& serialNumber);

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
    void SleepMs(const std::string& serialNumber, std::uint32_t ms) override;
    bool SleepUnlessStopped(const std::string& serialNumber, std::uint32_t ms, LinkStop& stop) override;
    std::chrono::microseconds Now() const override;

    int AddPlugListener(Listener listener) override;
    void RemovePlugListener(int id) override;

  private:
    struct Device {
        std::string serialNumber;
        std::unique_ptr<VirtualController> controller;
        std::unique_ptr<SimClock> ownClock;
        SimClock* clock = nullptr;  // ownClock, or the driver's
        bool present = true;
        UsbHandle handle = kNoUsbHandle;
        bool stale = false;  // the handle outlived an unplug
        int opens = 0;
        int closes = 0;
        int failedOpens = 0;
        std::uint32_t readTimeoutMs = 1000;
        std::uint32_t writeTimeoutMs = 1000;
        bool eventCharEnabled = false;
    };

    Device* ByHandle(UsbHandle handle);
    Device* ByIndex(std::uint32_t index);
    Device* BySerial(const std::string& serialNumber);
    const Device* BySerial(const std::string& serialNumber) const;
    std::string Add(const SimulationConfig& config, bool ownClock);
    void SetPresent(const std::string& serialNumber, bool present);
    void Notify(const std::string& serialNumber, bool arrived);

    SimClock clock;
    mutable std::mutex mutex;
    std::vector<Device> devices;
    std::size_t controllersAdded = 0;
    UsbHandle nextHandle = 1;
    std::mutex listenerMutex;
    std::map<int, Listener> listeners;
    int nextListenerId = 1;
};

}  // namespace tz4870
