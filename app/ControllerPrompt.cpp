/*
 * Blocks its caller on a message box, then on up to two timed attempts to open a link; a
 * HardwareException is absorbed here and ends as null, while other exceptions reach the caller.
 */
#include "app/ControllerPrompt.h"

#include <chrono>

#include "acquisition/DataCapture.h"
#include "acquisition/Exceptions.h"
#include "platform/shell/Shell.h"
#include "session/CaptureSession.h"

namespace tz4870 {

namespace {

constexpr const char* kPromptTitle = "No HX814 detected";

}  // namespace

std::unique_ptr<DataCapture> PromptForController(Shell& shell, CaptureSession& session,
                                                 const std::string& supportAddress) {
    const ShellAnswer answer = shell.ShowMessageBox({ShellOwner{}, kPromptTitle,
                                                     "Did not detect HX814, if it was removed and plugged in "
                                                     "press OK.\nIf no device is plugged in press Cancel",
                                                     ShellButtons::OkCancel, ShellIcon::None});
    // Any answer but OK ends here without the contact message, which is kept for a search that
    // failed.
    if (answer != ShellAnswer::Ok) return nullptr;

    // Each wait precedes its attempt: the first comes 1.5 s after OK, the second 2.5 s after the
    // first fails, so failure costs at least 4 s.
    for (const auto wait : {std::chrono::milliseconds(1500), std::chrono::milliseconds(2500)}) {
        shell.Sleep(wait);
        try {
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
