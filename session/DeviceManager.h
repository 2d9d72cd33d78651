#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/usb/DeviceClaims.h"
#include "platform/usb/UsbDriver.h"

namespace tz4870 {

// One device as a listing shows it, with what answers there.
struct ListedDevice {
    std::string serialNumber;  // empty when the driver could not tell it
    std::string description;
    // The device's path, for a serial port; nothing for a simulated controller.
    std::optional<std::string> port;
    // "controller with PART", "controller without a supported board", "no
    // controller" or "cannot be opened[: REASON]".
    std::string answers;
    // The part of a controller with a supported board.
    std::optional<std::string> part;
    // Why the device cannot be opened, only when it cannot.
    std::optional<std::string> reason;
};

// The controllers of one backend as every front end sees them: the sessions
// of the window, tz4870-cli and the Python module each open their links on a
// driver from here (DriverFor), which claims every device they open, so that
// a controller one holds is never opened by another holder in this process
// (nor, through the serial backend's port lock, by another program). The
// listing (List) is the one the command's `list` and Python's devices() show.
//
// Thread rules: every call may be made from any thread; the drivers handed
// out are each one holder's, used as any driver is.
class DeviceManager : public std::enable_shared_from_this<DeviceManager> {
  public:
    explicit DeviceManager(std::shared_ptr<UsbDriver> backend);

    // The manager of the backend the environment names (TZ4870_SIMULATE,
    // TZ4870_PORTS, TZ4870_BAUD): one for the whole process while anyone
    // holds it and the environment names the same backend. Throws
    // std::invalid_argument when the environment cannot be understood.
    static std::shared_ptr<DeviceManager> ForEnvironment();

    const std::shared_ptr<UsbDriver>& Backend() const { return backend; }

    // A driver on which `holderName` opens its links (it keeps the manager
    // alive; made only on a manager held by a shared pointer): it shows only the device
    // listed as `device` when that is given and not empty, else the one
    // TZ4870_DEVICE names, else every device.
    std::shared_ptr<UsbDriver> DriverFor(const std::string& holderName,
                                         const std::optional<std::string>& device = std::nullopt);

    // Every device, whatever TZ4870_DEVICE selects, each asked as the link's
    // own search asks it; a device a holder in this process has cannot be
    // opened, and the reason names the holder. Empty when the driver lists
    // nothing.
    // `asked` sees each device as soon as it has been asked (a device where
    // nothing answers takes seconds), in the listing's order.
    std::vector<ListedDevice> List(const std::function<void(const ListedDevice&)>& asked = {});

  private:
    std::shared_ptr<UsbDriver> backend;
    DeviceClaims claims;
};

}  // namespace tz4870
