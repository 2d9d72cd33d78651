#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/usb/LinkStop.h"

namespace tz4870 {

// Handle of an open device; 0 never names one.
using UsbHandle = std::uint32_t;
inline constexpr UsbHandle kNoUsbHandle = 0;

// Status of a driver call: 0 is success, anything else a failure.
inline constexpr int kUsbOk = 0;
inline constexpr int kUsbInvalidHandle = 1;
inline constexpr int kUsbDeviceNotFound = 2;
inline constexpr int kUsbDeviceNotOpened = 3;
inline constexpr int kUsbIoError = 4;
inline constexpr int kUsbInvalidArgument = 6;

// Purge masks; the controller link always purges both.
inline constexpr unsigned kUsbPurgeRx = 1;
inline constexpr unsigned kUsbPurgeTx = 2;

// The controller's USB driver: the calls the controller link makes, and the
// time they run on, and nothing more. The link speaks only through this, so
// the simulated controller (a backend in sim/) can stand in for the hardware. One thread at a time per driver
// (the owner of the link guarantees it), except that the simulated backend's
// test controls may be called from anywhere.
class UsbDriver {
  public:
    virtual ~UsbDriver() = default;

    virtual int CountDevices(std::uint32_t& count) = 0;
    virtual int GetDescription(std::uint32_t index, std::string& description) = 0;
    virtual int GetSerialNumber(std::uint32_t index, std::string& serialNumber) = 0;

    virtual int OpenBySerialNumber(const std::string& serialNumber, UsbHandle& handle) = 0;
    virtual int Purge(UsbHandle handle, unsigned mask) = 0;
    virtual int SetTimeouts(UsbHandle handle, std::uint32_t readMs, std::uint32_t writeMs) = 0;
    // The event character makes a reply ending in it arrive without the
    // adapter's latency delay; the error character is not used by the link.
    virtual int SetChars(UsbHandle handle, char eventChar, bool eventEnabled, char errorChar,
                         bool errorEnabled) = 0;
    virtual int Write(UsbHandle handle, const void* data, std::size_t count, std::size_t& written) = 0;
    // Returns when `count` bytes have arrived or the read time-out has passed,
    // whichever is first; `received` tells how many did.
    virtual int Read(UsbHandle handle, void* buffer, std::size_t count, std::size_t& received) = 0;
    virtual int GetQueueStatus(UsbHandle handle, std::size_t& receiveQueue) = 0;
    virtual int Close(UsbHandle handle) = 0;
    // Closes a device that the caller opens again at once (the reset's close
    // and reopen): a backend that locks its devices against other programs
    // keeps the lock until the reopen, so that nobody takes the device in
    // between. A reopen that fails, or a plain Close, lets it go.
    virtual int CloseToReopen(UsbHandle handle) { return Close(handle); }

    // The protocol's waits go through the driver, so that the simulated
    // backend's virtual clock makes them instant under test. A wait is for
    // one device, on that device's time: the simulated controllers may each
    // keep their own clock.
    virtual void SleepMs(const std::string& serialNumber, std::uint32_t ms) = 0;
    // The same wait, ended early by `stop`; false when it was. A backend
    // that waits real time waits on the stop; one whose waits take no real
    // time (a virtual clock, a test's fake) only looks at it before and after.
    virtual bool SleepUnlessStopped(const std::string& serialNumber, std::uint32_t ms, LinkStop& stop);
    // Monotonic time on the same clock as SleepMs, for whoever times
    // intervals between calls (the system's steady clock unless the backend
    // keeps time of its own).
    virtual std::chrono::microseconds Now() const;

    // Why the last open of the device failed, in words for the user that
    // name the port and, where the user can help it, what to do. Empty when
    // the last open succeeded or the backend cannot tell.
    virtual std::string OpenFailure(const std::string& serialNumber) const;
};

}  // namespace tz4870
