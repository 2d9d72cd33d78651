#pragma once

#include <memory>
#include <string>

#include "mqtt/PublishOptions.h"
#include "platform/shell/Shell.h"

namespace tz4870 {

class CaptureSession;
class SessionPublisher;

// The window's session published to a broker while publishing is on and a
// board is attached. What cannot be used (a bad address, an unreadable file,
// a refused login) is said once in a box and turns publishing off; a broker
// that is away only queues, never holding up the session.
class WindowPublishing {
  public:
    WindowPublishing(CaptureSession& session, Shell& shell, ShellOwner owner);
    ~WindowPublishing();

    bool On() const { return on; }
    const PublishOptions& Options() const { return options; }

    // The settings as chosen or remembered; publishing (re)starts now when
    // on and a board is attached.
    void Apply(bool publish, const PublishOptions& chosen);
    // The attached board may have changed: the station follows its serial.
    void FollowBoard();
    // Signs the station off (retained "offline"); the settings stay.
    void Stop();

  private:
    void Start();
    void TurnOff(const std::string& why);

    CaptureSession& session;
    Shell& shell;
    ShellOwner owner;
    bool on = false;
    PublishOptions options;
    std::unique_ptr<SessionPublisher> publisher;
    std::string publishedSerial;
};

}  // namespace tz4870
