#include <utility>

#include "acquisition/DataCapture.h"
#include "acquisition/Exceptions.h"
#include "app/CTitle.h"
#include "app/Ctz4870Dlg.h"
#include "app/MainControls.h"
#include "ui/CDoubleEdit.h"
#include "platform/hotplug/DeviceMonitor.h"
#include "platform/shell/Shell.h"

namespace tz4870 {

namespace {

constexpr const char* kPromptTitle = "No HX814 detected";

}  // namespace

void Ctz4870Dlg::SetCaption(const std::wstring& caption) {
    setWindowTitle(QString::fromStdWString(caption));
}

void Ctz4870Dlg::ApplyDevice() {
    ShowBoard(session.Board().DefaultRefVoltage());
}

void Ctz4870Dlg::ShowBoard(double refVoltage) {
    const BoardInfo& board = session.Board();
    controls->ShowCodeRange(board.resolutionBits);
    controls->title->SetNameText(board.partName);
    SetCaption(board.partName);
    client->update();
    controls->refVoltage->SetValue(refVoltage);
    UpdateScale();
}

void Ctz4870Dlg::PollForDevice() {
    if (auto link = session.TakeFoundLink()) {
        session.Adopt(std::move(link));
        TakeUpDevice();
    } else {
        session.StartSearch();
    }
}

void Ctz4870Dlg::TakeUpDevice() {
    ApplyDevice();
    OnReset();
    // The samples the status line described are gone with the display.
    controls->title->SetStatusText(L"");
    controls->title->update();
}

void Ctz4870Dlg::OnDeviceChange(DeviceEvent event) {
    if (shutDown) return;
    TimerPause pause(*this);
    if (event == DeviceEvent::Arrival) {
        if (!session.workerRunning && !session.HasLink()) PollForDevice();
    } else if (event == DeviceEvent::RemoveComplete) {
        if (session.logging || session.collecting || session.workerRunning) return;
        session.DropLinkUnlessPresent();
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
        return session.NewLink(true);
    } catch (const HardwareException&) {
    }
    shell.Sleep(std::chrono::milliseconds(2500));
    try {
        return session.NewLink(true);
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
