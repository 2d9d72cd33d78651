#include <QCheckBox>
#include <QPushButton>
#include <QTimerEvent>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <utility>

#include "acquisition/DataCapture.h"
#include "acquisition/Exceptions.h"
#include "acquisition/StartGate.h"
#include "app/CTitle.h"
#include "app/Ctz4870Dlg.h"
#include "app/MainControls.h"
#include "app/StatusDisplay.h"
#include "datafiles/DataFileError.h"
#include "platform/hotplug/DeviceMonitor.h"
#include "platform/shell/Shell.h"
#include "platform/text/Utf8.h"
#include "ui/CDoubleEdit.h"
#include "ui/LongEdit.h"

namespace tz4870 {

void Ctz4870Dlg::timerEvent(QTimerEvent* event) {
    if (timer.IsTick(*event))
        OnTimer();
    else
        QDialog::timerEvent(event);
}

void Ctz4870Dlg::OnTimer() {
    KeepShownSettings();
    panes->Tick(units, fullscale);
    if (BoardPane* pane = panes->Selected()) {
        for (AnalysisDock* dock : analysisDocks) dock->Update(pane->Model(units));
    }
    if (session.CurrentLogRun().Active()) {
        FollowLogRun();
        if (session.CurrentLogRun().Active()) UpdateStatus();
    } else if (session.WorkerRunning()) {
        UpdateStatus();
    } else if (!session.HasLink()) {
        PollForDevice();
    }
}

void Ctz4870Dlg::OnCollect() {
    if (BoardPane* pane = panes->Selected()) {
        TimerPause pause(timer);
        if (pane->Collecting()) {
            pane->Pause();
        } else {
            pane->Collect();
        }
        ShowSelectedRunState();
        return;
    }
    ToggleOwnCollection();
}

void Ctz4870Dlg::OnCollectAll() {
    TimerPause pause(timer);
    const auto gate = std::make_shared<StartGate>(static_cast<int>(panes->Count()) + 1);
    if (session.Collecting() || session.Logging()) {
        gate->Withdraw();
    } else {
        session.SetStartGate(gate);
        ToggleOwnCollection();
        // The own board did not start (no controller, a failed start): it
        // must not hold the others.
        if (!session.Collecting()) session.WithdrawFromStartGate();
    }
    panes->CollectAll(gate);
    ShowSelectedRunState();
}

void Ctz4870Dlg::OnPauseAll() {
    TimerPause pause(timer);
    if (session.Collecting() && !session.Logging()) ToggleOwnCollection();
    panes->PauseAll();
    ShowSelectedRunState();
}

void Ctz4870Dlg::FollowSelectedBoard() {
    BoardPane* pane = panes->Selected();
    status->SetDocksFollow(pane == nullptr);
    for (AnalysisDock* dock : analysisDocks) {
        dock->SetSession(pane != nullptr ? pane->Session() : session);
        dock->Update(pane != nullptr ? pane->Model(units) : Model());
    }
}

void Ctz4870Dlg::ShowSelectedSettings() {
    BoardPane* pane = panes->Selected();
    const std::string selected = pane != nullptr ? pane->Serial() : std::string();
    if (selected == settingsShownFor) return;
    KeepShownSettings();
    if (settingsShownFor.empty()) status->Hold(status->Own());
    settingsShownFor = selected;
    if (pane != nullptr) {
        controls->ShowSettings(pane->RefVoltage(), pane->Settings().binWidth, pane->ResolutionBits());
        return;
    }
    const BoardSettings own = status->Own();
    status->Hold(std::nullopt);
    controls->ShowSettings(*own.refVoltage, own.binWidth, session.Board().resolutionBits);
}

void Ctz4870Dlg::KeepShownSettings() {
    BoardPane* pane = settingsShownFor.empty() ? nullptr : panes->Pane(settingsShownFor);
    if (pane == nullptr) return;
    BoardSettings shown{controls->refVoltage->Value(), controls->binWidth->Value()};
    // An untouched reference stays the part's default, so that it follows
    // the board the serial brings.
    if (shown.refVoltage == pane->RefVoltage()) shown.refVoltage = pane->Settings().refVoltage;
    pane->SetSettings(shown);
}

void Ctz4870Dlg::ShowSelectedRunState() {
    const BoardPane* pane = panes->Selected();
    if (pane == nullptr) {
        if (session.Logging()) return;
        controls->ShowRunState(session.Collecting() ? MainControls::RunState::Collecting
                                                    : MainControls::RunState::Idle);
        return;
    }
    controls->ShowRunState(pane->Collecting() ? MainControls::RunState::Collecting
                                              : MainControls::RunState::Idle);
}

void Ctz4870Dlg::ToggleOwnCollection() {
    TimerPause pause(timer);

    if (session.Logging()) {
        logging->Cancel();
        controls->ShowRunState(MainControls::RunState::Idle);
        status->SetLogRate(session.CurrentLogRun().RateText());
        UpdateStatus();
        logging->ShowCancelled();
        return;
    }
    if (session.Collecting()) {
        controls->ShowRunState(MainControls::RunState::Idle);
        session.StopCollection();
        UpdateStatus();
        return;
    }

    // A worker that has just failed owns the link until it has finished
    // releasing it; the wait is short and bounded by that.
    session.WaitForWorker();

    if (!LinkForRun(pause)) return;
    OnReset();

    controls->ShowRunState(MainControls::RunState::Collecting);
    try {
        session.StartCollection();
    } catch (const std::system_error&) {
        controls->ShowRunState(MainControls::RunState::Idle);
        shell.ShowMessageBox({owner, "Collection Error", "The collection could not be started.",
                              ShellButtons::Ok, ShellIcon::Error});
    }
}

bool Ctz4870Dlg::LinkForRun(TimerPause& pause) {
    // A user who gave up at the prompt leaves the display timer stopped
    // until the next command starts it.
    if (links.Open(false, true) == LinkOpener::Result::GaveUp) pause.LeaveStopped();
    // Closed meanwhile: the window is past its last run.
    if (shutDown) return false;
    if (session.HasLink()) ApplyDevice();
    return session.HasLink();
}

void Ctz4870Dlg::OnReset() {
    if (BoardPane* pane = panes->Selected()) {
        pane->Reset();
        return;
    }
    TimerPause pause(timer);
    // The link is the worker's while one runs (a failing worker releases
    // it), so it is looked at only once no worker runs; only an idle window
    // opens one, and a new link may reach a new board.
    if (!session.WorkerRunning() && !session.HasLink() && !applyingPreferences) {
        if (links.Open(true) != LinkOpener::Result::Opened || shutDown) return;
        ApplyDevice();
    }
    ClearPlots();
}

void Ctz4870Dlg::ClearPlots() {
    session.ClearDisplay();
    ShowEmptiedDisplay();
}

void Ctz4870Dlg::ShowEmptiedDisplay() {
    status->SetSource(std::nullopt);
    UpdateScale();
    status->ShowEmpty(session.Snapshot(), Model());
}

void Ctz4870Dlg::UpdateStatus() {
    UpdateScale();
    status->Show(session.Snapshot(), Model(), fullscale);
}

void Ctz4870Dlg::RefreshWhilePaused() {
    // While idle nothing else rewrites the status line and the plots; a view
    // that already shows samples shows them the new way at once.
    if (!session.WorkerRunning() && !controls->title->StatusText().empty()) UpdateStatus();
}

void Ctz4870Dlg::UpdateScale() {
    const DisplayModel model = Model();
    displayScale = model.Scale();
    status->SetScale(model);
}

DisplayModel Ctz4870Dlg::Model() const {
    // The session's copy of the last board: without a link the last board's
    // (or 12 bits and a span of 1 before any) still gives a usable scale.
    const BoardInfo& board = session.Board();
    return DisplayModel{units, *status->Own().refVoltage, board.resolutionBits, board.spanFactor};
}

void Ctz4870Dlg::OnWorkerError(const WorkerError& error) noexcept {
    try {
        QMetaObject::invokeMethod(
            this, [this, error] { OnWorkerFailed(error); }, Qt::QueuedConnection);
    } catch (...) {
    }
}

void Ctz4870Dlg::OnWorkerFailed(const WorkerError& error) {
    // A logging run keeps its worker's failure and shows it when it ends, once
    // its file has the rest of its samples and END: the box may wait for
    // someone who is not there.
    if (shutDown || error.worker == WorkerError::Worker::Logging) return;
    TimerPause pause(timer);
    ShowWorkerError(error);
    // The worker has released the link itself. A run started after the
    // failure (the button read "Collect" while the box was on its way) keeps
    // its button.
    if (!session.Collecting() && !session.Logging()) controls->ShowRunState(MainControls::RunState::Idle);
}

void Ctz4870Dlg::ShowWorkerError(const WorkerError& error) {
    shell.ShowMessageBox({owner, error.caption, error.text, ShellButtons::Ok, ShellIcon::Error});
}

void Ctz4870Dlg::OnExit() {
    Shutdown();
    done(0);
}

void Ctz4870Dlg::OnQuitSignal() {
    quitBySignal = true;
    OnExit();
}

void Ctz4870Dlg::Shutdown() {
    if (shutDown) return;
    shutDown = true;
    timer.StopForGood();
    logging->StopForShutdown();
    panes->PauseAll();
    publishing.Stop();
    SaveSettingsForExit();
}

void Ctz4870Dlg::ApplyDevice() {
    firstSearchPending = false;
    ShowBoard(session.Board().DefaultRefVoltage());
    publishing.FollowBoard();
}

void Ctz4870Dlg::ShowBoard(double refVoltage) {
    const BoardInfo& board = session.Board();
    // A file's header may name its part with any bytes.
    const std::wstring shownName = EscapeControls(board.partName);
    if (settingsShownFor.empty()) {
        controls->ShowBoard(shownName, board.resolutionBits, refVoltage);
    } else {
        // The fields are a pane's: the own board's reference waits aside.
        BoardSettings own = status->Own();
        own.refVoltage = refVoltage;
        status->Hold(own);
        controls->title->SetNameText(shownName);
    }
    setWindowTitle(QString::fromStdWString(shownName));
    client->update();
    UpdateScale();
}

void Ctz4870Dlg::PollForDevice(bool deviceArrived) {
    const bool searchEnded = !session.Searching();
    auto link = session.TakeFoundLink();
    if (!link) {
        if (searchEnded) firstSearchPending = false;
        session.PollSearch(deviceArrived);
        return;
    }
    if (firstSearchPending) {
        TakeUpFirstLink(std::move(link));
        return;
    }
    // A controller found while idle: its board shown, the display emptied,
    // and with it the samples the status line described.
    session.Adopt(std::move(link));
    ApplyDevice();
    OnReset();
    controls->title->SetStatusText(L"");
    controls->title->update();
}

void Ctz4870Dlg::TakeUpFirstLink(std::unique_ptr<DataCapture> link) {
    firstSearchPending = false;
    if (!status->ShowsFile()) {
        session.Adopt(std::move(link));
        ApplyDevice();
        // Every further controller listed gets a pane of its own.
        panes->Discover(session.SerialNumber());
        // The plots and the analysis panels reason about the board named in
        // the title from now on, not from the first Collect.
        status->ShowEmpty(session.Snapshot(), Model());
        return;
    }
    const BoardInfo recorded = session.Board();
    session.Adopt(std::move(link));
    session.ShowRecording(recorded);
}

void Ctz4870Dlg::OnDeviceChange(DeviceEvent event) {
    // A check of the link beside the window has the link; the next command
    // or timer tick sees to the device.
    if (shutDown || links.Checking()) return;
    TimerPause pause(timer);
    if (event == DeviceEvent::Arrival) {
        if (!session.WorkerRunning() && !session.HasLink()) PollForDevice(true);
        if (session.HasLink()) panes->Discover(session.SerialNumber());
    } else if (event == DeviceEvent::RemoveComplete) {
        if (session.Logging() || session.Collecting() || session.WorkerRunning()) return;
        session.DropLinkUnlessPresent();
    }
}

}  // namespace tz4870
