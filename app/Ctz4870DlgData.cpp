#include <QBoxLayout>
#include <QPushButton>
#include <QString>
#include <mutex>
#include <system_error>
#include <vector>

#include "acquisition/DataCapture.h"
#include "acquisition/Exceptions.h"
#include "app/Ctz4870Dlg.h"
#include "app/LogProgressBar.h"
#include "app/MainControls.h"
#include "ui/CDoubleEdit.h"
#include "datafiles/DataFileError.h"
#include "datafiles/DataFileFormatError.h"
#include "datafiles/DataFileHeader.h"
#include "datafiles/DataFileReader.h"
#include "datafiles/DataFileWriter.h"
#include "ui/LogDlg.h"
#include "datafiles/NextFreeName.h"
#include "platform/files/Files.h"
#include "platform/shell/Shell.h"
#include "prefs/PreferenceTable.h"

namespace tz4870 {

namespace {

constexpr const char* kDataFilter = "ADC Files (*.adc)|*.adc|All Files (*.*)|*.*||";

std::wstring FromDialog(const std::string& utf8) {
    return QString::fromStdString(utf8).toStdWString();
}

}  // namespace

std::wstring Ctz4870Dlg::TakeDataPath(const std::string& chosen) {
    const std::wstring path = FromDialog(chosen);
    if (const auto problem = PreferenceTable::PathProblem(&Preferences::dataPath, path)) {
        shell.ShowMessageBox({Owner(), "Data Files",
                              "The path of this file will not be remembered for the next start: " + *problem + ".",
                              ShellButtons::Ok, ShellIcon::Information});
    } else {
        dataPath = path;
    }
    return path;
}

void Ctz4870Dlg::OnSaveData() {
    TimerPause pause(*this);
    const std::filesystem::path current = Files::NativePath(dataPath);
    FileDialogRequest request;
    request.owner = Owner();
    request.defaultExtension = "adc";
    request.initialName = NextFreeName(current).string();
    request.initialFolder = Files::DialogFolder(current);
    request.filter = kDataFilter;
    request.confirmOverwrite = true;
    const auto chosen = shell.SaveFileDialog(request);
    if (!chosen) return;
    const std::wstring path = TakeDataPath(*chosen);

    // The count and the copy agree while a collection adds samples.
    const DisplaySnapshot snapshot = session.Snapshot();
    const BoardInfo& board = session.Board();
    const DataFileHeader header =
        DataFileHeader::ForSave(board.partName, board.resolutionBits, controls->refVoltage->Value(), board.spanFactor,
                                snapshot.count);
    try {
        WriteDataFile(Files::NativePath(path), header, snapshot.samples);
    } catch (const DataFileError& error) {
        ShowError("Error saving data", error.what());
    }
}

void Ctz4870Dlg::OnLoadData() {
    TimerPause pause(*this);
    FileDialogRequest request;
    request.owner = Owner();
    request.defaultExtension = "adc";
    request.initialName = Files::NativePath(dataPath).string();
    request.initialFolder = Files::DialogFolder(Files::NativePath(dataPath));
    request.filter = kDataFilter;
    const auto chosen = shell.OpenFileDialog(request);
    if (!chosen) return;
    const std::filesystem::path path = Files::NativePath(TakeDataPath(*chosen));
    try {
        LoadDataFile(path, session.displayWindow);
    } catch (const DataFileFormatError& error) {
        shell.ShowMessageBox(
            {Owner(), "Error reading data", error.what(), ShellButtons::Ok, ShellIcon::None});
        return;
    } catch (const DataFileError& error) {
        ShowError("Error reading data", error.what());
        return;
    }
    const Recording recording = Recording::FromHeader(path);
    session.ShowRecording(recording.board);
    ShowBoard(recording.refVoltage);
    UpdateStatus();
}

void Ctz4870Dlg::OnDataLogging() {
    TimerPause pause(*this);
    if (!logDlg->Run()) return;
    if (!logDlg->ConfirmOverwrite(Owner())) return;

    if (session.logging && !session.workerRunning) {
        // The run ended while the dialog was open: it ends as the timer would
        // have ended it, with the rest of its samples, END and its message.
        WriteLogBatch();
    } else if (session.workerRunning) {
        // A new run replaces the one in progress, which keeps no end line.
        try {
            session.CancelLog(std::chrono::milliseconds(5));
        } catch (const DataFileError&) {
        }
        HideLogProgress();
    }

    if (!LinkForRun(pause)) return;
    ApplyDevice();

    const BoardInfo& board = session.Board();
    const DataFileHeader header = DataFileHeader::ForLog(board.partName, board.resolutionBits,
                                                         controls->refVoltage->Value(), board.spanFactor,
                                                         logDlg->pointCount);
    try {
        session.StartLog(Files::NativePath(logDlg->logPath), header, logDlg->samplePeriod);
    } catch (const DataFileError& error) {
        ShowError("Data Logging", std::string(error.what()) + "\nThe logging run was not started.");
        return;
    } catch (const std::system_error&) {
        ShowError("Data Logging", "The logging run could not be started.");
        return;
    }
    // The display starts afresh with the run, not before: a run that cannot
    // start leaves the samples on screen. Only the plots: a worker that has
    // already failed must not send Reset looking for a controller.
    ClearPlots();
    controls->SetCollectButton("Cancel", "Cancel log");
    controls->reset->setEnabled(false);
    StartLogProgress();
}

void Ctz4870Dlg::WriteLogBatch(const WorkerError* failure) {
    LogRun::Tick tick = LogRun::Tick::Idle;
    try {
        tick = session.AdvanceLog();
    } catch (const DataFileError& error) {
        // The run has been stopped; the file keeps what reached it.
        TimerPause pause(*this);
        ShowIdle();
        HideLogProgress();
        if (failure != nullptr) ShowWorkerError(*failure);
        ShowError("Data Logging", std::string(error.what()) + "\nLogging has stopped: " +
                                      session.CurrentLogRun().WrittenText() + ".");
        return;
    }
    if (failure != nullptr) ShowWorkerError(*failure);
    if (tick == LogRun::Tick::Empty) {
        // The timer's pause when nothing was queued, through the shell like
        // every other wait of the window.
        shell.Sleep(std::chrono::milliseconds(50));
    } else if (tick == LogRun::Tick::Ended) {
        EndLogRun();
        return;
    }
    UpdateLogProgress();
}

void Ctz4870Dlg::EndLogRun() {
    TimerPause pause(*this);
    ShowIdle();
    UpdateLogProgress();
    HideLogProgress();
    UpdateStatus();
    // A worker that failed has ended the file early; its box has said why.
    const LogRun& run = session.CurrentLogRun();
    const std::string text = run.PointsWritten() < run.PointsAnnounced()
                                 ? "Logging ended early: " + run.WrittenText() + "."
                                 : std::string("Logging complete.");
    shell.ShowMessageBox({Owner(), "Finished", text, ShellButtons::Ok, ShellIcon::Information});
}

void Ctz4870Dlg::CancelLogRun() {
    try {
        session.CancelLog(std::chrono::milliseconds(10));
    } catch (const DataFileError& error) {
        HideLogProgress();
        ShowError("Data Logging", error.what());
        return;
    }
    HideLogProgress();
    shell.ShowMessageBox({Owner(), "Data Logging", "Logging cancelled: " + session.CurrentLogRun().WrittenText() + ".",
                          ShellButtons::Ok, ShellIcon::Information});
}

void Ctz4870Dlg::StartLogProgress() {
    if (logProgress == nullptr) {
        logProgress = new LogProgressBar(this);
        // Below the client area, which shrinks for it and lays its plots
        // out again, so that nothing of the window is covered.
        if (auto* frame = qobject_cast<QBoxLayout*>(layout())) frame->addWidget(logProgress);
    }
    logProgress->Start(logDlg->pointCount, logDlg->samplePeriod);
}

void Ctz4870Dlg::HideLogProgress() {
    if (logProgress != nullptr) logProgress->hide();
}

void Ctz4870Dlg::UpdateLogProgress() {
    if (logProgress != nullptr) logProgress->Show(session.CurrentLogRun().PointsWritten());
}

}  // namespace tz4870
