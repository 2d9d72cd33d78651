/*
 * Keeps at most one publisher running for the session, tied to the serial number it was started
 * for. Apply and FollowBoard both go through Stop and then Start, so the old publisher finishes
 * before a new one begins.
 */
#include "app/WindowPublishing.h"

#include <iostream>

#include "mqtt/SessionPublisher.h"
#include "session/CaptureSession.h"

namespace tz4870 {

WindowPublishing::WindowPublishing(CaptureSession& captureSession, Shell& windowShell, ShellOwner windowOwner)
    : session(captureSession), shell(windowShell), owner(windowOwner) {}

WindowPublishing::~WindowPublishing() {
    Stop();
}

void WindowPublishing::Apply(bool publish, const PublishOptions& chosen) {
    Stop();
    on = publish;
    options = chosen;
    Start();
}

void WindowPublishing::FollowBoard() {
    if (!on || !session.HasLink()) return;
    // Same board, publisher still running: restarting would needlessly sign the station off and
    // on.
    if (publisher && publishedSerial == session.SerialNumber()) return;
    Stop();
    Start();
}

void WindowPublishing::Stop() {
    if (!publisher) return;
    // Finish must come before reset, as it returns the losses reported below.
    const SessionPublisher::Losses losses = publisher->Finish();
    publisher.reset();
    // The window may be closing: the losses go where the CLI puts them.
    if (!losses.message.empty()) std::cerr << "tz4870: " << losses.message << '\n';
}

void WindowPublishing::Start() {
    if (!on || !session.HasLink()) return;
    std::string failure;
    publisher = SessionPublisher::Start(
        options, session,
        [&failure](SessionPublisher::StartError, const std::string& text) { failure = text; });
    if (!publisher) {
        TurnOff(failure);
        return;
    }
    if (publisher->Refused()) {
        const std::string text = publisher->RefusedText();
        publisher.reset();
        TurnOff(text);
        return;
    }
    publishedSerial = session.SerialNumber();
}

void WindowPublishing::TurnOff(const std::string& why) {
    // Cleared before the box opens, so that a FollowBoard call meanwhile starts nothing.
    on = false;
    shell.ShowMessageBox({owner, "Publishing",
                          "Nothing is published: " + why + ".\nPublishing is turned off.", ShellButtons::Ok,
                          ShellIcon::Warning});
}

}  // namespace tz4870
