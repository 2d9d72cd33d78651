/*
 * Hands out USB drivers that claim what they open, and lists the backend's devices with what
 * answers on each. DriverFor wraps the shared backend in a claiming driver and then, when a device
 * is chosen, in a selecting one. List asks through the same wrappers, so a device some session
 * holds is reported as one that cannot be opened. ForEnvironment shares one manager, and with it
 * one set of claims, while somebody holds it and the environment stays the same.
 */
#include "session/DeviceManager.h"

#include <cstdlib>
#include <mutex>
#include <utility>

#include "acquisition/DataCapture.h"
#include "acquisition/Exceptions.h"
#include "backends/UsbDriverFromEnvironment.h"
#include "platform/usb/ClaimingUsbDriver.h"
#include "platform/usb/SelectedDeviceUsbDriver.h"
#include "platform/usb/SerialUsbDriver.h"

namespace tz4870 {

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Keeps one char per wide character, so the text stays the same only for ASCII.
std::string Narrow(const std::wstring& wide) {
    std::string text;
    for (const wchar_t c : wide) text.push_back(static_cast<char>(c));
    return text;
}

// What answers on the one device `driver` shows, asked as the link's search
// asks it.
void Ask(const std::shared_ptr<UsbDriver>& driver, ListedDevice& device) {
    try {
        const DataCapture capture(driver);
        device.part = Narrow(capture.GetPartName());
        device.answers = "controller with " + *device.part;
    } catch (const NoDaughterBoardException&) {
        device.answers = "controller without a supported board";
    } catch (const OpenDeviceException&) {
        // The reason is set even when the driver gives an empty one, so its presence alone tells
        // that the open failed.
        device.reason = driver->OpenFailure(device.serialNumber);
        device.answers = device.reason->empty() ? "cannot be opened" : "cannot be opened: " + *device.reason;
    } catch (const HardwareException&) {
        // Silent (the resynchronisation found nobody) or another banner.
        device.answers = "no controller";
    }
}

}  // namespace

DeviceManager::DeviceManager(std::shared_ptr<UsbDriver> usbBackend) : backend(std::move(usbBackend)) {}

std::shared_ptr<DeviceManager> DeviceManager::ForEnvironment() {
    static std::mutex mutex;
    static std::weak_ptr<DeviceManager> current;
    static std::string currentKey;
    // The backend is built again when the environment has changed since (a
    // script or a test that switches simulators), and only then.
    const std::string key = Environment("TZ4870_SIMULATE") + '\n' + Environment("TZ4870_PORTS") + '\n' +
                            Environment("TZ4870_BAUD");
    // The lock spans lookup and build, so threads calling at once share one manager. A build that
    // throws leaves `current` and `currentKey` as they were.
    std::lock_guard guard(mutex);
    if (auto manager = current.lock(); manager && key == currentKey) return manager;
    auto manager = std::make_shared<DeviceManager>(MakeUsbDriverFromEnvironment(std::string()));
    current = manager;
    currentKey = key;
    return manager;
}

std::shared_ptr<UsbDriver> DeviceManager::DriverFor(const std::string& holderName,
                                                    const std::optional<std::string>& device) {
    // The pointer to `claims` shares ownership of the whole manager, so the claims live as long as
    // the driver. shared_from_this throws std::bad_weak_ptr on a manager no shared pointer owns.
    std::shared_ptr<UsbDriver> driver = std::make_shared<ClaimingUsbDriver>(
        backend, std::shared_ptr<DeviceClaims>(shared_from_this(), &claims), holderName);
    // An absent `device` falls back to TZ4870_DEVICE; a given but empty one overrides it and shows
    // every device, which is how List asks.
    const std::string chosen = device.value_or(Environment("TZ4870_DEVICE"));
    if (chosen.empty()) return driver;
    return std::make_shared<SelectedDeviceUsbDriver>(std::move(driver), chosen);
}

std::vector<ListedDevice> DeviceManager::List(const std::function<void(const ListedDevice&)>& asked) {
    const auto lister = DriverFor("tz4870 list", std::string());
    std::vector<ListedDevice> devices;
    std::uint32_t count = 0;
    if (lister->CountDevices(count) != kUsbOk) return devices;
    std::vector<SerialUsbDriver::Port> ports;
    // The cast is made on the backend because `lister` is a wrapper. With another kind of backend
    // `ports` stays empty and no path is filled in.
    if (const auto* serial = dynamic_cast<const SerialUsbDriver*>(backend.get())) ports = serial->ListPorts();
    // Asking a device lists the devices again; the entries follow this listing.
    for (std::uint32_t index = 0; index < count; ++index) {
        ListedDevice device;
        if (lister->GetSerialNumber(index, device.serialNumber) != kUsbOk) device.serialNumber.clear();
        if (lister->GetDescription(index, device.description) != kUsbOk) device.description = "?";
        for (const auto& port : ports) {
            if (port.serialNumber == device.serialNumber) device.port = port.path;
        }
        devices.push_back(device);
    }
    for (auto& device : devices) {
        if (device.serialNumber.empty()) {
            // Without a serial number there is nothing to select the device by, so it is not
            // asked.
            device.answers = "no controller";
        } else {
            Ask(std::make_shared<SelectedDeviceUsbDriver>(lister, device.serialNumber), device);
        }
        if (asked) asked(device);
    }
    return devices;
}

}  // namespace tz4870
