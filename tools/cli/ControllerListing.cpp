#include "tools/cli/ControllerListing.h"

#include "acquisition/DataCapture.h"
#include "acquisition/Exceptions.h"
#include "platform/usb/SelectedDeviceUsbDriver.h"
#include "tools/cli/CliDriver.h"

namespace tz4870 {

namespace {

std::string Narrow(const std::wstring& wide) {
    std::string text;
    for (const wchar_t c : wide) text.push_back(static_cast<char>(c));
    return text;
}

}  // namespace

std::string WhatAnswers(const std::shared_ptr<UsbDriver>& driver, const std::string& serial) {
    try {
        const DataCapture capture(std::make_shared<SelectedDeviceUsbDriver>(driver, serial));
        return "controller with " + Printable(Narrow(capture.GetPartName()));
    } catch (const NoDaughterBoardException&) {
        return "controller without a supported board";
    } catch (const OpenDeviceException&) {
        const std::string reason = driver->OpenFailure(serial);
        return reason.empty() ? "cannot be opened" : "cannot be opened: " + reason;
    } catch (const HardwareException&) {
        // Silent (the resynchronisation found nobody) or another banner.
        return "no controller";
    }
}

std::vector<std::string> ListedControllers(const std::shared_ptr<UsbDriver>& driver) {
    std::uint32_t count = 0;
    if (driver->CountDevices(count) != kUsbOk) return {};
    // Asking a device lists the devices again: take the serials first.
    std::vector<std::string> serials;
    for (std::uint32_t index = 0; index < count; ++index) {
        std::string serial;
        if (driver->GetSerialNumber(index, serial) == kUsbOk && !serial.empty()) serials.push_back(serial);
    }
    std::vector<std::string> controllers;
    for (const auto& serial : serials) {
        try {
            const DataCapture capture(std::make_shared<SelectedDeviceUsbDriver>(driver, serial));
            controllers.push_back(serial);
        } catch (const HardwareException&) {
        }
    }
    return controllers;
}

}  // namespace tz4870
