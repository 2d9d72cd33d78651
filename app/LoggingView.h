#pragma once

#include <string>

class QDialog;

namespace tz4870 {

class CaptureSession;
class LogDlg;
class LogProgressBar;
class Shell;

// The data logging run as the window shows it: the dialog that sets it up,
// its start, the progress bar below the plots, what each tick shows of it
// and the boxes that end it. The window keeps its buttons and its display.
class LoggingView {
  public:
    // Boxes are owned by `window`, and the progress bar joins its layout.
    LoggingView(Shell& shell, QDialog& window, CaptureSession& session, LogDlg& logDlg)
        : shell(shell), window(window), session(session), logDlg(logDlg) {}

    // The Data Logging dialog and the question before a file is replaced;
    // false when the user gave up.
    bool Ask();
    // A new run replaces the one in progress, which keeps no end line.
    void Replace();
    // Starts the run set up by the dialog on the session's link; false when
    // it could not start (the reason shown).
    bool Start(double refVoltage);

    enum class Step { Running, Ended, WriteFailed };
    // The timer's share of the run, which never waits for it: the progress
    // bar shows the points the run's writer has written, and a run that has
    // ended (or could not write) is wound up.
    Step Follow();
    // After the window has shown itself idle: the box that ends the run.
    void ShowEnd();
    // The same when the file could not be written (the run has been stopped).
    void ShowWriteFailure();
    // The Cancel button's end of the run: the rest of its samples, no END.
    void Cancel();
    // After the window has shown itself idle: the box that tells how the
    // cancelled run ended.
    void ShowCancelled();
    // Stops whatever runs when the window closes; a logging run cut short
    // ends as Cancel ends it. No box: a signal may be closing an unattended
    // window, so what happened goes to the standard error.
    void StopForShutdown();

  private:
    void ShowBox(const std::string& caption, const std::string& text, bool error);
    void HideProgress();

    Shell& shell;
    QDialog& window;
    CaptureSession& session;
    LogDlg& logDlg;
    // Created with the first run.
    LogProgressBar* progress = nullptr;
    std::string writeError;
    std::string cancelError;
};

}  // namespace tz4870
