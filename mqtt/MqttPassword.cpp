/*
 * Finds the broker password; a named file that cannot be read throws instead of falling back to
 * the environment.
 */
#include "mqtt/MqttPassword.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace tz4870 {

std::optional<std::string> MqttPassword(const std::string& file) {
    if (!file.empty()) {
        std::ifstream in(file, std::ios::binary);
        if (!in)
            throw std::runtime_error("Cannot read the password file \"" + file +
                                     "\": " + std::strerror(errno));
        std::string line;
        std::getline(in, line);
        if (in.bad()) throw std::runtime_error("Cannot read the password file \"" + file + "\"");
        // getline drops only the '\n', so a file with Windows line ends would leave a '\r' in the
        // password.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    }
    if (const char* value = std::getenv("TZ4870_MQTT_PASSWORD")) return std::string(value);
    return std::nullopt;
}

}  // namespace tz4870
