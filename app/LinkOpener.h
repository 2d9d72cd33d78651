#pragma once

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
    // other errors than the link's are left to the caller.
    Result Open(bool resetting);
    // Looks for the controller twice, giving the system time to make a new
    // device usable. Null when the user gave up or none answered (the user
    // has been told whom to contact).
    std::unique_ptr<DataCapture> Prompt();
    // The driver the session opens its links on, asked why a device refused
    // to open (as tz4870-cli list says it). Only between searches: the
    // session has just joined its own when an open fails here.
    void SetDriver(std::shared_ptr<UsbDriver> usb) { driver = std::move(usb); }

  private:
    void ShowError(const char* caption, const char* text);
    // One line per device that refused to open, "SERIAL: reason"; empty
    // when the driver cannot tell.
    std::string Refusals() const;

    Shell& shell;
    QWidget& window;
    CaptureSession& session;
    std::string supportAddress;
    std::shared_ptr<UsbDriver> driver;
};

}  // namespace tz4870
