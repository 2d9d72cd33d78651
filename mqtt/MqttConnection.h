#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "mqtt/MqttUrl.h"

struct mosquitto;
struct mosquitto_message;

namespace tz4870 {

// One client connection to an MQTT broker through libmosquitto, on the
// library's own network thread: it connects in the background, reconnects
// with back-off (1 s doubling to 30 s) when the broker goes away, and resends
// unacknowledged QoS 1 messages when it returns. TLS (mqtts) always checks
// the broker's certificate and host name. This program only ever connects
// out; nothing listens on a port.
//
// Thread rules: every call from any thread; the message handler runs on the
// network thread and must not call Close.
class MqttConnection {
  public:
    struct Options {
        MqttUrl url;
        std::string clientId;
        std::optional<std::string> password;
        // Certificate authorities for mqtts; empty: the system's.
        std::string caFile;
        // false: the broker keeps the session (subscriptions and the
        // messages queued for it) while this client is away.
        bool cleanSession = true;
        // The retained message the broker publishes if this client dies.
        std::string willTopic;
        std::string willPayload;
    };

    enum class State {
        Connecting,  // not connected yet, or the broker went away: trying
        Connected,
        Refused,  // the broker refused the login: not tried again
    };

    using MessageHandler = std::function<void(const std::string& topic, const std::string& payload)>;

    // Throws std::runtime_error when the client cannot be set up (TLS files
    // unreadable, no memory).
    explicit MqttConnection(Options options, MessageHandler onMessage = {});
    // Close, if not closed yet.
    ~MqttConnection();

    MqttConnection(const MqttConnection&) = delete;
    MqttConnection& operator=(const MqttConnection&) = delete;

    State CurrentState() const;
    // Until connected or refused, or `deadline`.
    State WaitForConnection(std::chrono::steady_clock::time_point deadline) const;
    // Why the broker refused the login, or why the last attempt failed.
    std::string Problem() const;

    // Queues a message; QoS 1 messages are kept and resent until the broker
    // acknowledges them. False when the message could not be queued (QoS 0
    // while not connected).
    bool Publish(const std::string& topic, const std::string& payload, int qos, bool retain);
    // Until at most `most` messages are unacknowledged, the connection is
    // refused or closed, or `deadline`; true when at most `most` are.
    bool WaitForUnacknowledged(std::size_t most, std::chrono::steady_clock::time_point deadline) const;
    std::size_t Unacknowledged() const;

    // Subscribes now and after every reconnection.
    void Subscribe(const std::string& filter, int qos);

    // Disconnects (the will is not sent) and stops the network thread.
    void Close();

  private:
    static void OnConnect(mosquitto* client, void* self, int code);
    static void OnDisconnect(mosquitto* client, void* self, int code);
    static void OnPublish(mosquitto* client, void* self, int mid);
    static void OnMessage(mosquitto* client, void* self, const mosquitto_message* message);
    void Acknowledged(int mid);

    Options options;
    MessageHandler handler;
    mosquitto* client = nullptr;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    State state = State::Connecting;
    bool closed = false;
    std::string problem;
    // Messages sent and not yet acknowledged (or, for QoS 0, written), and
    // acknowledgements that came before Publish learnt the message's id.
    std::set<int> pending;
    std::set<int> early;
    std::set<std::pair<std::string, int>> subscriptions;
};

}  // namespace tz4870
