#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "mqtt/MqttConnection.h"
#include "mqtt/MqttUrl.h"
#include "mqtt/PublishOptions.h"
#include "mqtt/StationPublisher.h"
#include "session/SinkChannel.h"

namespace tz4870 {

class CaptureSession;

// A session published to a broker: the connection and the station's
// publisher attached to the session's sinks from Start to Finish (or the
// object's end). Nothing it does changes the session's runs.
class SessionPublisher {
  public:
    enum class StartError { Address, Password, Connection };
    using ErrorCallback = std::function<void(StartError, const std::string& message)>;

    // Null, after telling `error` why, when the options cannot be used (a bad
    // address, an unreadable password file, no connection can be made).
    // Waits a moment for the broker so that a refused login is known before
    // a run starts.
    static std::unique_ptr<SessionPublisher> Start(const PublishOptions& options, CaptureSession& session,
                                                   const ErrorCallback& error);
    ~SessionPublisher();

    SessionPublisher(const SessionPublisher&) = delete;
    SessionPublisher& operator=(const SessionPublisher&) = delete;

    const MqttUrl& Url() const { return url; }
    // The login was refused: nothing will be published.
    bool Refused() const;
    // "the broker at URL refused the login: WHY".
    std::string RefusedText() const;

    // What did not reach the broker; `message` is empty when all did.
    struct Losses {
        std::int64_t droppedCodes = 0;
        std::size_t unacknowledged = 0;
        std::string message;
    };
    // Lets the broker take what is queued for up to the linger time, signs
    // the station off (retained "offline") and detaches from the session.
    // A refused login reports no losses: it was said at the start.
    Losses Finish();

  private:
    SessionPublisher(const PublishOptions& options, CaptureSession& session, MqttUrl url,
                     MqttConnection::Options connection, StationPublisher::Station station);

    PublishOptions options;
    CaptureSession& session;
    MqttUrl url;
    MqttConnection connection;
    std::shared_ptr<StationPublisher> publisher;
    std::shared_ptr<SinkChannel> channel;
    bool finished = false;
};

}  // namespace tz4870
