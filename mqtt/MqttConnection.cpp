/*
 * Keeps one libmosquitto client running and turns its callbacks into state that other threads can
 * read or wait for. The constructor sets everything up and starts the library's network thread,
 * which then calls the static On... functions with this object as `self`. They change the state,
 * the problem and the message ids under `mutex` and notify `changed`, on which the waiting methods
 * sleep. The mutex is released before calls into a running client and before the message handler,
 * because callbacks take it too. Close ends the thread before it destroys the client.
 */
#include "mqtt/MqttConnection.h"

#include <mosquitto.h>

#include <stdexcept>

namespace tz4870 {

namespace {

// libmosquitto wants its global set-up once per process.
void InitialiseLibraryOnce() {
    // A static local is initialised once even when several threads arrive together; the later ones
    // wait for the first.
    static const int done = [] { return mosquitto_lib_init(); }();
    static_cast<void>(done);
}

// CONNACK codes of MQTT 3.1.1 worded for a person.
std::string Refusal(int code) {
    switch (code) {
        case 1:
            return "the broker does not speak this protocol version";
        case 2:
            return "the broker refused the client name";
        case 3:
            return "the broker is unavailable";
        case 4:
            return "wrong user name or password";
        case 5:
            return "not authorised (a wrong user name or password, or a user the broker does not admit)";
        default:
            // The library has its own words for the remaining codes.
            return mosquitto_connack_string(code);
    }
}

// Longest silence in seconds before the library pings the broker to see that the connection still
// lives.
constexpr int kKeepAliveSeconds = 30;
constexpr unsigned kFirstRetrySeconds = 1;
constexpr unsigned kLastRetrySeconds = 30;

}  // namespace

// The order matters: the will, the login and TLS must be set before connecting, and the callbacks
// before the network thread starts, as it may call them at once. The client holds `this`, so the
// object must stay at its address.
MqttConnection::MqttConnection(Options connectionOptions, MessageHandler onMessage)
    : options(std::move(connectionOptions)), handler(std::move(onMessage)) {
    InitialiseLibraryOnce();
    // With no name given the library makes one up, which it allows only for a clean session; an
    // empty clientId with cleanSession false ends in the exception below.
    client = mosquitto_new(options.clientId.empty() ? nullptr : options.clientId.c_str(),
                           options.cleanSession, this);
    if (!client) throw std::runtime_error("cannot set up an MQTT client");
    // A constructor that throws gets no destructor call, so the client has to be freed here.
    const auto fail = [this](const std::string& what, int rc) {
        mosquitto_destroy(client);
        client = nullptr;
        throw std::runtime_error(what + ": " + mosquitto_strerror(rc));
    };
    mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    // Small messages waiting for their acknowledgement would otherwise sit
    // out the peer's delayed ACK, 40 ms each time.
    mosquitto_int_option(client, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_connect_callback_set(client, &MqttConnection::OnConnect);
    mosquitto_disconnect_callback_set(client, &MqttConnection::OnDisconnect);
    mosquitto_publish_callback_set(client, &MqttConnection::OnPublish);
    mosquitto_message_callback_set(client, &MqttConnection::OnMessage);
    if (!options.url.user.empty() || options.password) {
        const int rc =
            mosquitto_username_pw_set(client, options.url.user.empty() ? nullptr : options.url.user.c_str(),
                                      options.password ? options.password->c_str() : nullptr);
        if (rc != MOSQ_ERR_SUCCESS) fail("cannot set the MQTT user", rc);
    }
    if (!options.willTopic.empty()) {
        // Sent with QoS 1 and retained, so a client that subscribes later still learns of the
        // loss.
        const int rc = mosquitto_will_set(client, options.willTopic.c_str(),
                                          static_cast<int>(options.willPayload.size()),
                                          options.willPayload.data(), 1, true);
        if (rc != MOSQ_ERR_SUCCESS) fail("cannot set the MQTT last will", rc);
    }
    if (options.url.tls) {
        const char* caFile = options.caFile.empty() ? nullptr : options.caFile.c_str();
        // The library needs a file or a directory of authorities; the system's directory serves
        // only when no file is named.
        const char* caPath = caFile ? nullptr : "/etc/ssl/certs";
        int rc = mosquitto_tls_set(client, caFile, caPath, nullptr, nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS) fail("cannot use the certificate authorities for mqtts", rc);
        // The peer's certificate must check out against them, host name included.
        rc = mosquitto_tls_opts_set(client, 1, nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS) fail("cannot require the broker's certificate", rc);
    }
    // The final true makes the delay grow with each failed attempt instead of staying constant.
    mosquitto_reconnect_delay_set(client, kFirstRetrySeconds, kLastRetrySeconds, true);
    // Returns without waiting for the broker's answer; that reaches OnConnect on the network
    // thread.
    const int connected =
        mosquitto_connect_async(client, options.url.host.c_str(), options.url.port, kKeepAliveSeconds);
    if (connected != MOSQ_ERR_SUCCESS) {
        // The broker is not there yet: the network thread keeps trying.
        std::lock_guard guard(mutex);
        problem = connected == MOSQ_ERR_ERRNO ? std::string("cannot connect") : mosquitto_strerror(connected);
    }
    const int started = mosquitto_loop_start(client);
    if (started != MOSQ_ERR_SUCCESS) fail("cannot start the MQTT network thread", started);
}

MqttConnection::~MqttConnection() {
    Close();
}

// The flag makes a second call, such as the destructor's, return at once. The lock must be gone
// before mosquitto_loop_stop, which waits for the network thread: a callback waiting for the mutex
// would never finish. That wait is also why the message handler must not call this, as the thread
// would wait for itself.
void MqttConnection::Close() {
    {
        std::lock_guard guard(mutex);
        if (closed) return;
        closed = true;
    }
    // Wakes the waiting methods, whose conditions all look at `closed`.
    changed.notify_all();
    // Has to come before the stop: without force, mosquitto_loop_stop returns only once the thread
    // ends, and the disconnect makes it end.
    mosquitto_disconnect(client);
    mosquitto_loop_stop(client, false);
    mosquitto_destroy(client);
    client = nullptr;
}

MqttConnection::State MqttConnection::CurrentState() const {
    std::lock_guard guard(mutex);
    return state;
}

MqttConnection::State MqttConnection::WaitForConnection(
    std::chrono::steady_clock::time_point deadline) const {
    std::unique_lock guard(mutex);
    // The condition is checked under the lock before sleeping, so a connection already made
    // returns at once. After a timeout or Close the result may still be Connecting.
    changed.wait_until(guard, deadline, [this] { return closed || state != State::Connecting; });
    return state;
}

std::string MqttConnection::Problem() const {
    std::lock_guard guard(mutex);
    return problem;
}

bool MqttConnection::Publish(const std::string& topic, const std::string& payload, int qos, bool retain) {
    {
        std::lock_guard guard(mutex);
        if (closed || state == State::Refused) return false;
    }
    int mid = 0;
    const int rc = mosquitto_publish(client, &mid, topic.c_str(), static_cast<int>(payload.size()),
                                     payload.data(), qos, retain);
    // Not connected, a QoS 1 message stays queued in the library and goes
    // out when the broker is back.
    if (rc != MOSQ_ERR_SUCCESS && !(rc == MOSQ_ERR_NO_CONN && qos > 0)) return false;
    std::lock_guard guard(mutex);
    // The acknowledgement can overtake this line, as the id is known only after mosquitto_publish
    // returns. If id 7 was acknowledged first, Acknowledged has put it in `early`; it is removed
    // here and never becomes pending. Otherwise it goes into `pending` until Acknowledged takes it
    // out.
    if (early.erase(mid) == 0) pending.insert(mid);
    return true;
}

void MqttConnection::Acknowledged(int mid) {
    {
        std::lock_guard guard(mutex);
        // An id not pending yet belongs to a Publish still on its way to recording it.
        if (pending.erase(mid) == 0) early.insert(mid);
    }
    changed.notify_all();
}

bool MqttConnection::WaitForUnacknowledged(std::size_t most,
                                           std::chrono::steady_clock::time_point deadline) const {
    std::unique_lock guard(mutex);
    // The wait also ends on closing or refusal, with messages perhaps still open, so the count is
    // checked once more for the result. With `most` 0 it waits for all of them.
    return changed.wait_until(guard, deadline, [&] {
        return closed || state == State::Refused || pending.size() <= most;
    }) && pending.size() <= most;
}

std::size_t MqttConnection::Unacknowledged() const {
    std::lock_guard guard(mutex);
    return pending.size();
}

void MqttConnection::Subscribe(const std::string& filter, int qos) {
    bool now = false;
    {
        std::lock_guard guard(mutex);
        // Recording the filter and reading the state under one lock leaves no gap: either the
        // connection is up and the request goes out below, or a later OnConnect finds the filter
        // in the set.
        subscriptions.insert({filter, qos});
        now = state == State::Connected;
    }
    if (now) mosquitto_subscribe(client, nullptr, filter.c_str(), qos);
}

// Runs after every connection attempt the broker answers, so the subscriptions are requested again
// each time. They are copied under the lock and sent after it; on a refusal the copy stays empty
// and the last loop does nothing.
void MqttConnection::OnConnect(mosquitto* client, void* self, int code) {
    auto& connection = *static_cast<MqttConnection*>(self);
    std::set<std::pair<std::string, int>> subscriptions;
    {
        std::lock_guard guard(connection.mutex);
        if (code == 0) {
            connection.state = State::Connected;
            connection.problem.clear();
            subscriptions = connection.subscriptions;
        } else {
            connection.state = State::Refused;
            connection.problem = Refusal(code);
        }
    }
    connection.changed.notify_all();
    // A refused login is refused again on every retry: stop trying.
    if (code != 0) mosquitto_disconnect(client);
    for (const auto& [filter, qos] : subscriptions) mosquitto_subscribe(client, nullptr, filter.c_str(), qos);
}

void MqttConnection::OnDisconnect(mosquitto*, void* self, int code) {
    auto& connection = *static_cast<MqttConnection*>(self);
    {
        std::lock_guard guard(connection.mutex);
        // Refused stays as it is: the disconnect that OnConnect asks for after a refusal also
        // arrives here and must not look like a new attempt.
        if (connection.state == State::Connected) connection.state = State::Connecting;
        // Code 0 means this client asked for the disconnect. An earlier reason is kept until a
        // successful connection clears it.
        if (code != 0 && connection.problem.empty())
            connection.problem = "the connection to the broker was lost";
    }
    connection.changed.notify_all();
}

void MqttConnection::OnPublish(mosquitto*, void* self, int mid) {
    static_cast<MqttConnection*>(self)->Acknowledged(mid);
}

void MqttConnection::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
    auto& connection = *static_cast<MqttConnection*>(self);
    if (!connection.handler || !message->topic) return;
    // Built from pointer and length, so zero bytes inside survive, and copied because the library
    // frees the message after the callback.
    const std::string payload(static_cast<const char*>(message->payload),
                              static_cast<std::size_t>(message->payloadlen));
    connection.handler(message->topic, payload);
}

}  // namespace tz4870
