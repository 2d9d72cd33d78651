#include "python/DeviceList.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "acquisition/DataCapture.h"
#include "acquisition/Exceptions.h"
#include "backends/UsbDriverFromEnvironment.h"
#include "datafiles/DataFileHeader.h"
#include "platform/usb/SelectedDeviceUsbDriver.h"
#include "platform/usb/SerialUsbDriver.h"
#include "python/Errors.h"
#include "python/Text.h"

namespace py = pybind11;

namespace tz4870::python {

namespace {

struct Listed {
    std::string serial;
    std::string description;
    std::optional<std::string> port;
    std::string status;
    std::optional<std::string> part;
    std::optional<std::string> reason;
};

// Each device is shown to the controller link alone, so that it is asked
// exactly as the link's own search would ask it (and as the command asks).
void Ask(const std::shared_ptr<UsbDriver>& driver, Listed& device) {
    try {
        const DataCapture capture(std::make_shared<SelectedDeviceUsbDriver>(driver, device.serial));
        device.part = ToFileText(capture.GetPartName());
        device.status = "controller with " + *device.part;
    } catch (const NoDaughterBoardException&) {
        device.status = "controller without a supported board";
    } catch (const OpenDeviceException&) {
        device.reason = driver->OpenFailure(device.serial);
        device.status = device.reason->empty() ? "cannot be opened" : "cannot be opened: " + *device.reason;
    } catch (const HardwareException&) {
        device.status = "no controller";
    }
}

std::vector<Listed> List() {
    // Every device, whatever TZ4870_DEVICE selects: this is where the user
    // finds the serial numbers to select by.
    const auto driver = MakeUsbDriverFromEnvironment(std::string());
    std::vector<Listed> devices;
    std::uint32_t count = 0;
    if (driver->CountDevices(count) != kUsbOk) return devices;
    std::vector<SerialUsbDriver::Port> ports;
    if (const auto* serial = dynamic_cast<const SerialUsbDriver*>(driver.get())) ports = serial->ListPorts();
    // Asking a device lists the devices again; the entries follow this listing.
    for (std::uint32_t index = 0; index < count; ++index) {
        Listed device;
        if (driver->GetSerialNumber(index, device.serial) != kUsbOk) device.serial.clear();
        if (driver->GetDescription(index, device.description) != kUsbOk) device.description = "?";
        for (const auto& port : ports) {
            if (port.serialNumber == device.serial) device.port = port.path;
        }
        devices.push_back(device);
    }
    for (auto& device : devices) {
        if (device.serial.empty()) {
            device.status = "no controller";
        } else {
            Ask(driver, device);
        }
    }
    return devices;
}

py::object OrNone(const std::optional<std::string>& text) {
    return text ? py::object(TextOf(*text)) : py::object(py::none());
}

}  // namespace

py::list Devices() {
    std::vector<Listed> devices;
    try {
        py::gil_scoped_release release;
        devices = List();
    } catch (const std::invalid_argument& error) {
        Raise(FailureKind::Configuration, error.what());
    }
    py::list listed;
    for (const auto& device : devices) {
        py::dict entry;
        entry["serial"] = device.serial.empty() ? py::object(py::none()) : py::object(TextOf(device.serial));
        entry["description"] = TextOf(device.description);
        entry["port"] = OrNone(device.port);
        entry["status"] = TextOf(device.status);
        entry["part"] = OrNone(device.part);
        if (device.reason) entry["reason"] = TextOf(*device.reason);
        listed.append(entry);
    }
    return listed;
}

}  // namespace tz4870::python
