#include "tools/cli/CliPublisher.h"

#include <unistd.h>

#include <chrono>
#include <ostream>
#include <stdexcept>

#include "mqtt/MqttPassword.h"
#include "mqtt/TopicPart.h"
#include "session/CaptureSession.h"
#include "tools/cli/CliDriver.h"

namespace tz4870 {

namespace {

// Long enough for a broker on the network to answer, short enough that a
// run without one starts at once.
constexpr auto kFirstConnectWait = std::chrono::milliseconds(1500);

std::string HostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
    return name;
}

}  // namespace

std::unique_ptr<CliPublisher> CliPublisher::Start(const PublishOptions& options, CaptureSession& session,
                                                  const std::string& command, std::ostream& err,
                                                  int& status) {
    const std::string prefix = "tz4870-cli " + command + ": ";
    MqttUrl url;
    try {
        url = MqttUrl::Parse(options.url);
    } catch (const std::invalid_argument& error) {
        err << prefix << "--publish: " << error.what() << '\n';
        status = kExitUsage;
        return nullptr;
    }
    MqttConnection::Options connection;
    connection.url = url;
    connection.caFile = options.caFile;
    try {
        connection.password = MqttPassword(options.passwordFile);
    } catch (const std::runtime_error& error) {
        err << prefix << error.what() << '\n';
        status = kExitFile;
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
    connection.clientId = "tz4870-" + TopicPart(station.host) + "-" + TopicPart(station.serial) + "-" +
                          std::to_string(::getpid());
    connection.willTopic = topics.status;
    connection.willPayload = StationPublisher::OfflineStatus(station);
    try {
        auto publisher = std::unique_ptr<CliPublisher>(
            new CliPublisher(options, session, command, url, std::move(connection), std::move(station)));
        if (publisher->Refused()) {
            err << prefix << "the broker at " << url.Shown()
                << " refused the login: " << publisher->connection.Problem() << "; nothing is published\n";
        }
        return publisher;
    } catch (const std::runtime_error& error) {
        err << prefix << "cannot publish to " << url.Shown() << ": " << error.what() << '\n';
        status = kExitFile;
        return nullptr;
    }
}

CliPublisher::CliPublisher(const PublishOptions& publishOptions, CaptureSession& captureSession,
                           std::string commandName, MqttUrl brokerUrl,
                           MqttConnection::Options connectionOptions, StationPublisher::Station station)
    : options(publishOptions),
      session(captureSession),
      command(std::move(commandName)),
      url(std::move(brokerUrl)),
      connection(std::move(connectionOptions)) {
    publisher = std::make_shared<StationPublisher>(connection, std::move(station));
    connection.WaitForConnection(std::chrono::steady_clock::now() + kFirstConnectWait);
    if (!Refused()) publisher->Announce();
    channel = session.Sinks().Attach(publisher, options.queueBytes);
}

CliPublisher::~CliPublisher() {
    if (!finished) {
        publisher->GiveUpWaiting();
        session.Sinks().Detach(channel);
    }
}

bool CliPublisher::Refused() const {
    return connection.CurrentState() == MqttConnection::State::Refused;
}

void CliPublisher::Finish(std::ostream& err) {
    if (finished) return;
    finished = true;
    const std::string prefix = "tz4870-cli " + command + ": ";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.lingerSeconds);
    channel->WaitUntilDelivered(deadline);
    publisher->GiveUpWaiting();
    session.Sinks().Detach(channel);
    // A refused login was said at the start.
    if (Refused()) return;
    publisher->SignOff();
    const bool acknowledged = connection.WaitForUnacknowledged(0, deadline);
    const std::size_t unacknowledged = connection.Unacknowledged();
    connection.Close();
    const std::int64_t dropped = channel->DroppedCodes();
    if (dropped > 0 || !acknowledged) {
        err << prefix << "publishing to " << url.Shown() << " was incomplete:";
        if (dropped > 0) err << ' ' << dropped << " codes dropped while the broker was slow or away;";
        if (!acknowledged) err << ' ' << unacknowledged << " messages not acknowledged by the broker;";
        const std::string problem = connection.Problem();
        err << (problem.empty() ? std::string(" the run itself is complete") : " " + problem) << '\n';
    }
}

}  // namespace tz4870
