/*
 * Connects a capture session to an MQTT broker for as long as the object lives or until Finish.
 * Start turns the options into connection and station settings and reports each kind of failure
 * through the callback; the constructor then connects, announces the station and attaches the
 * publisher to the session's sinks. From there codes travel through the sink channel to the
 * publisher and on to the connection. Finish drains these in the same order, under one deadline,
 * and adds up what was lost.
 */
#include "mqtt/SessionPublisher.h"

#include <unistd.h>

#include <chrono>
#include <sstream>
#include <stdexcept>

#include "mqtt/MqttPassword.h"
#include "mqtt/TopicPart.h"
#include "session/CaptureSession.h"

namespace tz4870 {

namespace {

// Long enough for a broker on the network to answer, short enough that a
// run without one starts at once.
constexpr auto kFirstConnectWait = std::chrono::milliseconds(1500);

std::string HostName() {
    // Zero-filled and passed one byte short, so the name is terminated even if gethostname cuts
    // it.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
    return name;
}

}  // namespace

std::unique_ptr<SessionPublisher> SessionPublisher::Start(const PublishOptions& options,
                                                          CaptureSession& session,
                                                          const ErrorCallback& error) {
    MqttUrl url;
    try {
        url = MqttUrl::Parse(options.url);
    } catch (const std::invalid_argument& problem) {
        error(StartError::Address, problem.what());
        return nullptr;
    }
    MqttConnection::Options connection;
    connection.url = url;
    connection.caFile = options.caFile;
    try {
        connection.password = MqttPassword(options.passwordFile);
    } catch (const std::runtime_error& problem) {
        error(StartError::Password, problem.what());
        return nullptr;
    }
    StationPublisher::Station station;
    station.prefix = url.prefix;
    station.host = HostName();
    station.serial = session.SerialNumber();
    const BoardInfo& board = session.Board();
    station.part = std::string(board.partName.begin(), board.partName.end());
    station.bits = board.resolutionBits;
    const StationTopics topics(station.prefix, station.host, station.serial);
    // A broker drops an existing client when another connects under the same identifier; the
    // process number keeps two publishers for one board on one host apart.
    connection.clientId = "tz4870-" + TopicPart(station.host) + "-" + TopicPart(station.serial) + "-" +
                          std::to_string(::getpid());
    // The will is handed over when connecting, so it must be set beforehand. The broker publishes
    // it if the connection is lost without a proper disconnect.
    connection.willTopic = topics.status;
    connection.willPayload = StationPublisher::OfflineStatus(station);
    try {
        // `url` is copied, not moved, because the handler below still needs it.
        return std::unique_ptr<SessionPublisher>(
            new SessionPublisher(options, session, url, std::move(connection), std::move(station)));
    } catch (const std::runtime_error& problem) {
        error(StartError::Connection, "cannot publish to " + url.Shown() + ": " + problem.what());
        return nullptr;
    }
}

SessionPublisher::SessionPublisher(const PublishOptions& publishOptions, CaptureSession& captureSession,
                                   MqttUrl brokerUrl, MqttConnection::Options connectionOptions,
                                   StationPublisher::Station station)
    : options(publishOptions),
      session(captureSession),
      url(std::move(brokerUrl)),
      connection(std::move(connectionOptions)) {
    publisher = std::make_shared<StationPublisher>(connection, std::move(station));
    connection.WaitForConnection(std::chrono::steady_clock::now() + kFirstConnectWait);
    // Announced before attaching, so the announcement precedes anything the sinks deliver. The
    // channel is attached even after a refusal, so `channel` is always set for Finish and the
    // destructor.
    if (!Refused()) publisher->Announce();
    channel = session.Sinks().Attach(publisher, options.queueBytes);
}

SessionPublisher::~SessionPublisher() {
    // Without Finish there is no linger and no sign-off.
    if (!finished) {
        publisher->GiveUpWaiting();
        session.Sinks().Detach(channel);
    }
}

bool SessionPublisher::Refused() const {
    return connection.CurrentState() == MqttConnection::State::Refused;
}

std::string SessionPublisher::RefusedText() const {
    return "the broker at " + url.Shown() + " refused the login: " + connection.Problem();
}

SessionPublisher::Losses SessionPublisher::Finish() {
    Losses losses;
    if (finished) return losses;
    // Set at once, so a second call returns empty losses and the destructor does not detach again.
    finished = true;
    // One deadline covers both waits: with 10 seconds of linger, 4 spent on the queue leave 6 for
    // the acknowledgements.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.lingerSeconds);
    channel->WaitUntilDelivered(deadline);
    publisher->GiveUpWaiting();
    session.Sinks().Detach(channel);
    if (Refused()) return losses;
    // Sent after detaching, so no codes from the session follow the sign-off.
    publisher->SignOff();
    const bool acknowledged = connection.WaitForUnacknowledged(0, deadline);
    // Read before the connection is closed, while the count still describes what the broker owes.
    const std::size_t unacknowledged = connection.Unacknowledged();
    connection.Close();
    if (!acknowledged) losses.unacknowledged = unacknowledged;
    losses.droppedCodes = channel->DroppedCodes();
    if (losses.droppedCodes > 0 || !acknowledged) {
        std::ostringstream text;
        text << "publishing to " << url.Shown() << " was incomplete:";
        if (losses.droppedCodes > 0)
            text << ' ' << losses.droppedCodes << " codes dropped while the broker was slow or away;";
        if (!acknowledged) text << ' ' << unacknowledged << " messages not acknowledged by the broker;";
        const std::string problem = connection.Problem();
        text << (problem.empty() ? std::string(" the run itself is complete") : " " + problem);
        losses.message = text.str();
    }
    return losses;
}

}  // namespace tz4870
