#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/usb/UsbDriver.h"

namespace tz4870 {

// The backend for real controllers: the USB serial adapters under
// /dev/serial/by-id, plus every port named in TZ4870_PORTS (colon-separated
// paths, such as hx814-sim's pseudo-terminal). Raw termios; reads wait with
// poll for the count or the time-out.
class SerialUsbDriver : public UsbDriver {
  public:
    struct Port {
        std::string path;
        std::string description;
        std::string serialNumber;  // at most 11 characters, unique in a listing
    };

    explicit SerialUsbDriver(std::string extraPorts, std::string byIdFolder = "/dev/serial/by-id",
                             std::string sysClassTty = "/sys/class/tty");
    ~SerialUsbDriver() override;

    SerialUsbDriver(const SerialUsbDriver&) = delete;
    SerialUsbDriver& operator=(const SerialUsbDriver&) = delete;

    std::vector<Port> ListPorts() const;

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

  private:
    struct OpenPort {
        int fd = -1;
        std::uint32_t readTimeoutMs = 1000;
        std::uint32_t writeTimeoutMs = 1000;
    };

    OpenPort* Find(UsbHandle handle);
    std::string UsbAttribute(const std::string& ttyName, const char* attribute) const;

    std::string extraPorts;
    std::string byIdFolder;
    std::string sysClassTty;
    std::vector<Port> listed;
    std::map<UsbHandle, OpenPort> openPorts;
    UsbHandle nextHandle = 1;
};

}  // namespace tz4870
