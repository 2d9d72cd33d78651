/*
 * Asks the environment's device manager for its list with the interpreter's lock released, then
 * builds one dict per device with the lock held again. The release object is destroyed as the try
 * block is left, before the handler runs, so Raise has the lock it needs.
 */
#include "python/DeviceList.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "python/Errors.h"
#include "python/Text.h"
#include "session/DeviceManager.h"

namespace py = pybind11;

namespace tz4870::python {

namespace {

// Both arms are made py::object because the conditional needs one common type for str and None.
py::object OrNone(const std::optional<std::string>& text) {
    return text ? py::object(TextOf(*text)) : py::object(py::none());
}

}  // namespace

py::list Devices() {
    std::vector<ListedDevice> devices;
    try {
        py::gil_scoped_release release;
        devices = DeviceManager::ForEnvironment()->List();
    } catch (const std::invalid_argument& error) {
        Raise(FailureKind::Configuration, error.what());
    }
    py::list listed;
    for (const auto& device : devices) {
        py::dict entry;
        entry["serial"] =
            device.serialNumber.empty() ? py::object(py::none()) : py::object(TextOf(device.serialNumber));
        entry["description"] = TextOf(device.description);
        entry["port"] = OrNone(device.port);
        entry["status"] = TextOf(device.answers);
        entry["part"] = OrNone(device.part);
        if (device.reason) entry["reason"] = TextOf(*device.reason);
        listed.append(entry);
    }
    return listed;
}

}  // namespace tz4870::python
