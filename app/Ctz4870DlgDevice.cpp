#include <utility>

#include "acquisition/DataCapture.h"
#include "acquisition/Exceptions.h"
#include "app/CTitle.h"
#include "app/Ctz4870Dlg.h"
#include "platform/usb/PollingUsbDriver.h"
#include "ui/CDoubleEdit.h"
#include "platform/hotplug/DeviceMonitor.h"
#include "platform/shell/Shell.h"

namespace tz4870 {

namespace {

constexpr const char* kPromptTitle = "No HX814 detected";

}  // namespace

std::unique_ptr<DataCapture> Ctz4870Dlg::OpenLink(bool fullSearch) {
    if (fullSearch) driver->ForgetFailures();
    driver->BeginSearch();
    try {
        auto link = std::make_unique<DataCapture>(driver);
        driver->EndSearch(true);
        return link;
    } catch (...) {
        driver->EndSearch(false);
        throw;
    }
}

void Ctz4870Dlg::SetCaption(const std::wstring& caption) {
    setWindowTitle(QString::fromStdWString(caption));
}

void Ctz4870Dlg::ApplyDevice() {
    partName = dataCapture->GetPartName();
    partCode = dataCapture->PartCode();
    resolutionBits = dataCapture->ResolutionBits();
    spanFactor = dataCapture->SpanFactor();
    title->SetNameText(partName);
    SetCaption(partName);
    client->update();
    UpdateScale();
    refVoltageEdit->SetValue(partCode >= 12 && partCode <= 14 ? 5.0 : 4.096);
}

void Ctz4870Dlg::PollForDevice() {
    try {
        dataCapture = OpenLink(false);
        ApplyDevice();
        OnReset();
    } catch (...) {
    }
}

void Ctz4870Dlg::OnDeviceChange(DeviceEvent event) {
    if (shutDown) return;
    TimerPause pause(*this);
    if (event == DeviceEvent::Arrival) {
        if (dataCapture || workerRunning) return;
        try {
            dataCapture = OpenLink(false);
            ApplyDevice();
            title->update();
            OnReset();
        } catch (const HardwareException&) {
        }
    } else if (event == DeviceEvent::RemoveComplete) {
        if (logging || collecting || workerRunning || !dataCapture) return;
        bool present = false;
        try {
            // A failed identification closes the link's device; a closed link
            // would stop the poll from ever taking up a board again.
            present = !dataCapture->Identify().first.empty();
        } catch (const HardwareException&) {
        }
        if (!present) ReleaseLink();
    }
}

std::unique_ptr<DataCapture> Ctz4870Dlg::PromptForController() {
    const ShellAnswer answer = shell.ShowMessageBox({ShellOwner{}, kPromptTitle,
                                                     "Did not detect HX814, if it was removed and plugged in "
                                                     "press OK.\nIf no device is plugged in press Cancel",
                                                     ShellButtons::OkCancel, ShellIcon::None});
    if (answer != ShellAnswer::Ok) return nullptr;

    // The system needs time to make a device that was just plugged in usable.
    shell.Sleep(std::chrono::milliseconds(1500));
    try {
        return OpenLink(true);
    } catch (const HardwareException&) {
    }
    shell.Sleep(std::chrono::milliseconds(2500));
    try {
        return OpenLink(true);
    } catch (const HardwareException&) {
    }
    shell.ShowMessageBox({ShellOwner{}, kPromptTitle,
                          "Sorry, still cannot detect device, try removing the device and restarting the "
                          "application.  If the problem persists, contact " +
                              settings.supportAddress,
                          ShellButtons::Ok, ShellIcon::None});
    return nullptr;
}

}  // namespace tz4870
