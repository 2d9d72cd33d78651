#pragma once

#include <exception>
#include <memory>
#include <string>
#include <utility>

class QWidget;

namespace tz4870 {

class CaptureSession;
class DataCapture;
class Shell;
class UsbDriver;

// Opens the session's link for the user's own commands: asks the user to
// plug the controller in when none answers, and says why when it cannot.
class LinkOpener {
  public:
    // Boxes are owned by `window`; the last one names `supportAddress`.
    LinkOpener(Shell& shell, QWidget& window, CaptureSession& session, std::string supportAddress)
        : shell(shell), window(window), session(session), supportAddress(std::move(supportAddress)) {}

    enum class Result {
        Opened,  // a new link, maybe to another board
        GaveUp,  // the user cancelled the prompt, or nothing answered after it
        Failed,  // the reason has been shown
    };
    // A new link for the session, with the prompt when no controller
    // answers. `resetting` gives Reset's own boxes for the link's failures;
    // other errors than the link's are left to the caller. With
    // `sameBoardOnly` (before a run) the session's link is checked first and
    // kept while it reaches the same board (Opened then too). The check and
    // the search run beside the window (CaptureSession::CheckLinkBeside),
    // which meanwhile repaints and keeps its timers but takes no input.
    Result Open(bool resetting, bool sameBoardOnly = false);
    // A link check or search beside the window is under way.
    bool Checking() const { return checking; }
    // Looks for the controller twice, giving the system time to make a new
    // device usable. Null when the user gave up or none answered (the user
    // has been told whom to contact).
    std::unique_ptr<DataCapture> Prompt();
    // The driver the session opens its links on, asked why a device refused
    // to open (as tz4870-cli list says it). Only between searches: the
    // session has just joined its own when an open fails here.
    void SetDriver(std::shared_ptr<UsbDriver> usb) { driver = std::move(usb); }

  private:
    // What the check beside the window threw; null when there is a link.
    std::exception_ptr CheckBeside(bool sameBoardOnly);
    Result Handle(const std::exception_ptr& failure, bool resetting);
    void ShowError(const char* caption, const char* text);
    // One line per device that refused to open, "SERIAL: reason"; empty
    // when the driver cannot tell.
    std::string Refusals() const;

    Shell& shell;
    QWidget& window;
    CaptureSession& session;
    std::string supportAddress;
    std::shared_ptr<UsbDriver> driver;
    bool checking = false;
};

}  // namespace tz4870
