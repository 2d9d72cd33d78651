#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>

#include "mqtt/MqttConnection.h"
#include "mqtt/StationPublisher.h"
#include "session/SinkChannel.h"
#include "tools/cli/PublishOptions.h"

namespace tz4870 {

class CaptureSession;

// A command's publisher: the broker connection and the station's publisher
// attached to the session's sinks for the command's life. Publishing never
// changes the command's exit status; what could not be published is said on
// stderr at the end.
class CliPublisher {
  public:
    // Null, after telling `err` why, when the options cannot be used (a bad
    // address, an unreadable password file): `status` is then the exit
    // status. Waits a moment for the broker so that a refused login is said
    // before the run starts.
    static std::unique_ptr<CliPublisher> Start(const PublishOptions& options, CaptureSession& session,
                                               const std::string& command, std::ostream& err, int& status);
    ~CliPublisher();

    CliPublisher(const CliPublisher&) = delete;
    CliPublisher& operator=(const CliPublisher&) = delete;

    // The login was refused: nothing will be published.
    bool Refused() const;
    // After the run: lets the broker take what is queued for up to the
    // linger time, signs the station off (retained "offline") and says on
    // `err` what was lost.
    void Finish(std::ostream& err);

    // Finish at the end of a command's scope, on every way out of it.
    class FinishAtExit {
      public:
        FinishAtExit(std::unique_ptr<CliPublisher>& publisher, std::ostream& err)
            : publisher(publisher), err(err) {}
        ~FinishAtExit() {
            if (publisher) publisher->Finish(err);
        }
        FinishAtExit(const FinishAtExit&) = delete;
        FinishAtExit& operator=(const FinishAtExit&) = delete;

      private:
        std::unique_ptr<CliPublisher>& publisher;
        std::ostream& err;
    };

  private:
    CliPublisher(const PublishOptions& options, CaptureSession& session, std::string command, MqttUrl url,
                 MqttConnection::Options connection, StationPublisher::Station station);

    PublishOptions options;
    CaptureSession& session;
    std::string command;
    MqttUrl url;
    MqttConnection connection;
    std::shared_ptr<StationPublisher> publisher;
    std::shared_ptr<SinkChannel> channel;
    bool finished = false;
};

}  // namespace tz4870
