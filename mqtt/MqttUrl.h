#pragma once

#include <string>

namespace tz4870 {

// Where a station publishes or a recorder subscribes:
// mqtt://[user@]host[:port][/prefix], or mqtts:// for TLS. A password never
// goes into the address (it would show in process listings and shell
// history): it comes from a file or TZ4870_MQTT_PASSWORD (MqttPassword).
struct MqttUrl {
    static constexpr const char* kDefaultPrefix = "tz4870";

    bool tls = false;
    std::string user;
    std::string host;
    int port = 1883;
    // Topic levels the station's topics go under; never empty.
    std::string prefix = kDefaultPrefix;

    // Throws std::invalid_argument saying what is wrong (never repeating a
    // password that was given in it).
    static MqttUrl Parse(const std::string& text);

    // The address as it may be shown: scheme, user, host, port and prefix.
    std::string Shown() const;
};

}  // namespace tz4870
