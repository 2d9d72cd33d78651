#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/usb/ForwardingUsbDriver.h"

namespace tz4870 {

// The driver narrowed to the one device listed under a given serial number:
// the listing shows that device or nothing, and no other device can be
// opened. Several processes, each given its own serial number, so run
// several controllers side by side without ever probing each other's.
// Everything else passes through unchanged.
class SelectedDeviceUsbDriver : public ForwardingUsbDriver {
  public:
    SelectedDeviceUsbDriver(std::shared_ptr<UsbDriver> inner, std::string serialNumber);

    int CountDevices(std::uint32_t& count) override;
    int GetDescription(std::uint32_t index, std::string& description) override;
    int GetSerialNumber(std::uint32_t index, std::string& serialNumber) override;
    int OpenBySerialNumber(const std::string& serialNumber, UsbHandle& handle) override;

    const std::string& Selected() const { return selected; }

  private:
    std::string selected;
    // Index underneath of the selected device at the last CountDevices.
    std::optional<std::uint32_t> found;
};

}  // namespace tz4870
