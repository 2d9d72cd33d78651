#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/usb/UsbDriver.h"

namespace tz4870 {

// The backend for real controllers: the USB serial devices whose USB vendor
// id is 0x0403 (the only kind the controller's own USB library would list),
// plus every port named in TZ4870_PORTS (colon-separated paths, such as
// hx814-sim's pseudo-terminal). Another maker's adapter is never listed, so
// a modem or a microcontroller board never receives the probe bytes.
// Each device is opened exclusively, in raw mode at the chip's power-on line
// settings; reads wait with poll for the count or the time-out. An advisory
// lock (flock) on a second descriptor of the port keeps every other program
// out while the device is open, and across the reset's close and reopen.
//
// Thread rules: the calls may come from several threads at once (sessions
// sharing one backend), each handle used by one thread at a time; a read or
// write waits without holding the driver's lock.
class SerialUsbDriver : public UsbDriver {
  public:
    // The chip leaves power-on at 9600 8N1, and the controller's own library
    // never changes that; chips in FIFO mode ignore the rate anyway.
    static constexpr std::uint32_t kPowerOnBaud = 9600;

    struct Port {
        std::string path;
        std::string description;
        std::string serialNumber;  // at most 11 characters, unique in a listing
    };

    // `sysRoot` and `devRoot` stand for /sys and /dev, so that a test can
    // give a device tree of its own.
    explicit SerialUsbDriver(std::string extraPorts, std::uint32_t baud = kPowerOnBaud,
                             std::string sysRoot = "/sys", std::string devRoot = "/dev");
    ~SerialUsbDriver() override;

    SerialUsbDriver(const SerialUsbDriver&) = delete;
    SerialUsbDriver& operator=(const SerialUsbDriver&) = delete;

    // True for the rates the terminal interface can set.
    static bool IsSupportedBaud(std::uint32_t baud);

    std::vector<Port> ListPorts() const;

    // From now on the listing is kept between searches instead of being
    // read from /sys on every one: read again after ListingChanged, or once
    // it is `maxAge` old (for a system without hot-plug events, and for the
    // extra ports, of whose coming and going no event tells).
    using ListingClock = std::function<std::chrono::steady_clock::time_point()>;
    void KeepListing(std::chrono::milliseconds maxAge, ListingClock clock = std::chrono::steady_clock::now);
    // A device came or went. Safe from any thread (the monitor's).
    void ListingChanged() { listingChanged = true; }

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
    std::string OpenFailure(const std::string& serialNumber) const override;

  private:
    struct OpenPort {
        int fd = -1;
        // The descriptor that holds the port's advisory lock.
        int lockFd = -1;
        std::string serialNumber;
        std::uint32_t readTimeoutMs = 1000;
        std::uint32_t writeTimeoutMs = 1000;
    };

    std::optional<OpenPort> Find(UsbHandle handle) const;
    // Whether CountDevices must read the devices again (and now it will).
    bool ListingDue();
    std::vector<Port> ListUsbPorts() const;
    // Opens `path` exclusively and sets the line; -1 with errno set on failure.
    int OpenLine(const std::string& path) const;

    std::string extraPorts;
    std::uint32_t baud;
    std::string sysRoot;
    std::string devRoot;
    // Guards the listing, the open ports, the kept locks and the failures.
    mutable std::mutex state;
    std::vector<Port> listed;
    // KeepListing may come from another thread than the searches.
    std::mutex keepMutex;
    std::optional<std::chrono::milliseconds> keepListingFor;
    ListingClock clock;
    std::chrono::steady_clock::time_point listedAt;
    std::atomic<bool> listingChanged{true};
    std::map<UsbHandle, OpenPort> openPorts;
    std::map<std::string, std::string> openFailures;
    // Lock descriptors of devices closed to be reopened, by serial number.
    std::map<std::string, int> keptLocks;
    UsbHandle nextHandle = 1;
};

}  // namespace tz4870
