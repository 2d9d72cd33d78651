#pragma once

#include <memory>
#include <string>

namespace tz4870 {

class CaptureSession;
class DataCapture;
class Shell;

// Asks the user to plug the controller in when none answers, then looks for
// it twice, giving the system time to make a new device usable. The link
// found, or null when the user gave up or none answered (the user has been
// told whom to contact at `supportAddress`).
std::unique_ptr<DataCapture> PromptForController(Shell& shell, CaptureSession& session,
                                                 const std::string& supportAddress);

}  // namespace tz4870
