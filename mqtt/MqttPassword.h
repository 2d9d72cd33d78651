#pragma once

#include <optional>
#include <string>

namespace tz4870 {

// The broker password: the first line of `file` when one is named, else
// TZ4870_MQTT_PASSWORD, else none. Throws std::runtime_error naming the file
// (never its contents) when it cannot be read.
std::optional<std::string> MqttPassword(const std::string& file);

}  // namespace tz4870
