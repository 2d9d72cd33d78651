/*
 * Shows the current board in the window and keeps the link in step with devices being plugged in
 * or removed. An arrival leads to PollForDevice, which adopts a link that a search has found or
 * starts a search whose result a later call collects.
 */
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

void Ctz4870Dlg::ApplyDevice() {
    ShowBoard(session.Board().DefaultRefVoltage());
}

void Ctz4870Dlg::ShowBoard(double refVoltage) {
    const BoardInfo& board = session.Board();
    controls->ShowCodeRange(board.resolutionBits);
    controls->title->SetNameText(board.partName);
    setWindowTitle(QString::fromStdWString(board.partName));
    client->update();
    controls->refVoltage->SetValue(refVoltage);
    // Comes last, once the new board and its reference voltage are in place.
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
    TimerPause pause(timer);
    if (event == DeviceEvent::Arrival) {
        // A window that already has a link ignores further arrivals.
        if (!session.workerRunning && !session.HasLink()) PollForDevice();
    } else if (event == DeviceEvent::RemoveComplete) {
        // A running capture or log keeps its link here, whatever was removed.
        if (session.logging || session.collecting || session.workerRunning) return;
        session.DropLinkUnlessPresent();
    }
}

}  // namespace tz4870
