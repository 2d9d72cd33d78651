/*
 * Runs the window's side of a logging run: asks for its settings, starts it on the session,
 * follows it tick by tick and reports how it ended. The session owns the run and its file, and
 * this code turns their exceptions into boxes or lines on the standard error. Ending is split in
 * two: Follow and Cancel wind the run up and keep an error text in a member, and the matching Show
 * call, made after them, puts it in a box.
 */
#include "app/LoggingView.h"

#include <QBoxLayout>
#include <QDialog>
#include <chrono>
#include <cstdio>
#include <system_error>

#include "app/LogProgressBar.h"
#include "datafiles/DataFileError.h"
#include "datafiles/DataFileHeader.h"
#include "platform/files/Files.h"
#include "platform/shell/Shell.h"
#include "session/CaptureSession.h"
#include "ui/LogDlg.h"

namespace tz4870 {

void LoggingView::ShowBox(const std::string& caption, const std::string& text, bool error) {
    shell.ShowMessageBox({ShellOwner{static_cast<QWidget*>(&window)}, caption, text, ShellButtons::Ok,
                          error ? ShellIcon::Error : ShellIcon::Information});
}

void LoggingView::HideProgress() {
    // The bar is null until a first run has started, yet Replace and Cancel may come before that.
    if (progress != nullptr) progress->hide();
}

bool LoggingView::Ask() {
    return logDlg.Run() && logDlg.ConfirmOverwrite(ShellOwner{static_cast<QWidget*>(&window)});
}

void LoggingView::Replace() {
    try {
        // An error in closing the old run's file is dropped, so it cannot keep the new run from
        // being set up.
        session.CancelLog();
    } catch (const DataFileError&) {
    }
    HideProgress();
}

bool LoggingView::Start(double refVoltage) {
    const BoardInfo& board = session.Board();
    const DataFileHeader header = DataFileHeader::ForLog(board.partName, board.resolutionBits, refVoltage,
                                                         board.spanFactor, logDlg.pointCount);
    try {
        session.StartLog(Files::NativePath(logDlg.logPath), header, logDlg.samplePeriod);
    } catch (const DataFileError& error) {
        ShowBox("Data Logging", std::string(error.what()) + "\nThe logging run was not started.", true);
        return false;
    } catch (const std::system_error&) {
        ShowBox("Data Logging", "The logging run could not be started.", true);
        return false;
    }
    // Reached only after StartLog succeeded, so a failed start leaves no bar behind. Later runs
    // reuse the same bar, which the window owns as its parent.
    if (progress == nullptr) {
        progress = new LogProgressBar(&window);
        // Below the client area, which shrinks for it and lays its plots
        // out again, so that nothing of the window is covered.
        if (auto* frame = qobject_cast<QBoxLayout*>(window.layout())) frame->addWidget(progress);
    }
    progress->Start(logDlg.pointCount, logDlg.samplePeriod);
    return true;
}

LoggingView::Step LoggingView::Follow() {
    LogRun::Tick tick = LogRun::Tick::Idle;
    try {
        tick = session.AdvanceLog();
    } catch (const DataFileError& error) {
        // The run has been stopped; the file keeps what reached it.
        HideProgress();
        writeError = error.what();
        return Step::WriteFailed;
    }
    if (progress != nullptr) progress->Show(session.CurrentLogRun().PointsWritten());
    if (tick != LogRun::Tick::Ended) return Step::Running;
    HideProgress();
    return Step::Ended;
}

void LoggingView::ShowEnd() {
    // A worker that failed has ended the file early; its box has said why.
    const LogRun& run = session.CurrentLogRun();
    // With 120 points written of 1000 announced the box says the run ended early; with 1000 of
    // 1000 it says complete.
    ShowBox("Finished",
            run.PointsWritten() < run.PointsAnnounced() ? "Logging ended early: " + run.WrittenText() + "."
                                                        : std::string("Logging complete."),
            false);
}

void LoggingView::ShowWriteFailure() {
    ShowBox("Data Logging",
            writeError + "\nLogging has stopped: " + session.CurrentLogRun().WrittenText() + ".", true);
}

void LoggingView::Cancel() {
    // Cleared first, or ShowCancelled would repeat the error of an earlier cancel.
    cancelError.clear();
    try {
        session.CancelLog();
    } catch (const DataFileError& error) {
        cancelError = error.what();
    }
    HideProgress();
}

void LoggingView::ShowCancelled() {
    if (!cancelError.empty()) {
        ShowBox("Data Logging", cancelError, true);
        return;
    }
    ShowBox("Data Logging", "Logging cancelled: " + session.CurrentLogRun().WrittenText() + ".", false);
}

void LoggingView::StopForShutdown() {
    // Read before Stop, which ends the run. If Stop throws, the error line is printed in place of
    // the cancelled line.
    const bool logRunCut = session.CurrentLogRun().Active();
    try {
        session.Stop();
        if (logRunCut)
            std::fprintf(stderr, "tz4870: Logging cancelled: %s\n",
                         session.CurrentLogRun().WrittenText().c_str());
    } catch (const DataFileError& error) {
        std::fprintf(stderr, "tz4870: %s\n", error.what());
    }
}

}  // namespace tz4870
