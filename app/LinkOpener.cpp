/*
 * Obtains a controller link for the session and turns each kind of failure into a result and,
 * where needed, a message box. Open runs the check through CheckBeside, which waits in a local
 * event loop and brings back the exception, if there was one. Handle rethrows that exception to
 * choose the response by type; a missing controller leads to Prompt, whose link is then adopted by
 * the session. The checking flag is set only while CheckBeside is waiting.
 */
#include "app/LinkOpener.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>

#include "acquisition/DataCapture.h"
#include "acquisition/Exceptions.h"
#include "platform/shell/Shell.h"
#include "platform/usb/UsbDriver.h"
#include "session/CaptureSession.h"

namespace tz4870 {

namespace {

constexpr const char* kPromptTitle = "No HX814 detected";
constexpr const char* kDeviceNotFoundTitle = "Device not found";
constexpr const char* kDeviceNotFoundText =
    "Did not detect a valid device\nPlease plug in an valid device, or close the program to return to "
    "Tessara";

}  // namespace

void LinkOpener::ShowError(const char* caption, const char* text) {
    shell.ShowMessageBox({ShellOwner{&window}, caption, text, ShellButtons::Ok, ShellIcon::Error});
}

// No exception is not yet success: the session must also hold a link, otherwise the result is
// Failed.
LinkOpener::Result LinkOpener::Open(bool resetting, bool sameBoardOnly) {
    const std::exception_ptr failure = CheckBeside(sameBoardOnly);
    if (!failure) return session.HasLink() ? Result::Opened : Result::Failed;
    return Handle(failure, resetting);
}

std::exception_ptr LinkOpener::CheckBeside(bool sameBoardOnly) {
    QEventLoop loop;
    std::exception_ptr failure;
    // Guards the wait below: quitting a loop that has not started has no effect, so entering it
    // after the answer had been handled would wait with nothing left to end it.
    bool ended = false;
    checking = true;
    // The callback only posts the answer to the loop object. The queued part runs in the thread
    // that owns the loop, so the locals are written there and need no lock. The exception pointer
    // is captured by value because the callback's parameter is gone by then.
    session.CheckLinkBeside(sameBoardOnly, [&](std::exception_ptr error) {
        QMetaObject::invokeMethod(
            &loop,
            [&, error] {
                failure = error;
                ended = true;
                loop.quit();
            },
            Qt::QueuedConnection);
    });
    // The user's input waits for the answer: a second Collect, a file loaded
    // or the Options applied meanwhile would meet a link being rebuilt.
    if (!ended) loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Also when the loop was ended from outside (the application quitting):
    // the check refers to this frame until it has ended.
    session.JoinLinkCheck();
    // If the loop ended early, the answer may still be queued. After the join it has been posted,
    // and it is delivered here so that the failure is filled in before it is returned.
    QCoreApplication::sendPostedEvents(&loop);
    checking = false;
    return failure;
}

// Needs a non-null failure, which Open ensures, as rethrowing a null pointer is undefined. An
// exception thrown inside one of the handlers, for example from Prompt, is not caught by the
// others and reaches the caller.
LinkOpener::Result LinkOpener::Handle(const std::exception_ptr& failure, bool resetting) {
    try {
        std::rethrow_exception(failure);
    } catch (const StoppedException&) {
        // The window is closing.
    } catch (const NoControllerException&) {
        auto link = Prompt();
        if (!link) return Result::GaveUp;
        session.Adopt(std::move(link));
        return Result::Opened;
    } catch (const NoDaughterBoardException&) {
        ShowError(kDeviceNotFoundTitle, kDeviceNotFoundText);
    } catch (const ResetException&) {
        if (resetting) {
            ShowError("Reset Error", "An error occured while reseting the device");
        } else {
            ShowError(kDeviceNotFoundTitle, kDeviceNotFoundText);
        }
    } catch (const OpenDeviceException&) {
        // The fixed text, and beside it what `tz4870-cli list` would say of
        // each port, which is what the user can act on.
        const std::string refusals = Refusals();
        // The blank line is added only when there are reasons, so the fixed text otherwise appears
        // unchanged.
        const std::string reasons = refusals.empty() ? std::string() : "\n\n" + refusals;
        if (resetting) {
            ShowError("Unknown Error",
                      ("An unknown error occured in Ctz4870Dlg::OnReset()" + reasons).c_str());
        } else {
            ShowError(kDeviceNotFoundTitle, (kDeviceNotFoundText + reasons).c_str());
        }
    } catch (const HardwareException&) {
        if (resetting) {
            ShowError("Unknown Error", "An unknown error occured in Ctz4870Dlg::OnReset()");
        } else {
            ShowError(kDeviceNotFoundTitle, kDeviceNotFoundText);
        }
    } catch (...) {
        // Outside a reset, unknown errors go on to the caller; during one they end in a box and
        // Failed.
        if (!resetting) throw;
        ShowError("Unknown Error", "An unknown error occured in Ctz4870Dlg::OnReset()");
    }
    return Result::Failed;
}

// Devices whose serial number cannot be read, or which have no recorded reason, are skipped. Two
// refusals give "A: x", a line break and "B: y", with no break at the end.
std::string LinkOpener::Refusals() const {
    std::string lines;
    std::uint32_t count = 0;
    if (!driver || driver->CountDevices(count) != kUsbOk) return lines;
    for (std::uint32_t index = 0; index < count; ++index) {
        std::string serial;
        if (driver->GetSerialNumber(index, serial) != kUsbOk || serial.empty()) continue;
        const std::string reason = driver->OpenFailure(serial);
        if (!reason.empty()) lines += (lines.empty() ? "" : "\n") + serial + ": " + reason;
    }
    return lines;
}

std::unique_ptr<DataCapture> LinkOpener::Prompt() {
    const ShellAnswer answer = shell.ShowMessageBox({ShellOwner{}, kPromptTitle,
                                                     "Did not detect HX814, if it was removed and plugged in "
                                                     "press OK.\nIf no device is plugged in press Cancel",
                                                     ShellButtons::OkCancel, ShellIcon::None});
    if (answer != ShellAnswer::Ok) return nullptr;

    // Waits 1.5 seconds before the first try and 2.5 before the second, so 4 seconds of waiting in
    // all before giving up. Only a HardwareException leads to another try.
    for (const auto wait : {std::chrono::milliseconds(1500), std::chrono::milliseconds(2500)}) {
        shell.Sleep(wait);
        try {
            // The link is returned without being given to the session; Handle does that.
            return session.NewLink(true);
        } catch (const HardwareException&) {
        }
    }
    shell.ShowMessageBox({ShellOwner{}, kPromptTitle,
                          "Sorry, still cannot detect device, try removing the device and restarting the "
                          "application.  If the problem persists, contact " +
                              supportAddress,
                          ShellButtons::Ok, ShellIcon::None});
    return nullptr;
}

}  // namespace tz4870
