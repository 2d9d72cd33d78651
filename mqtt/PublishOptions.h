#pragma once

#include <cstddef>
#include <string>

namespace tz4870 {

// Where and how a session is published: the broker's address, the
// certificate authorities for mqtts (empty: the system's), the password file
// (empty: TZ4870_MQTT_PASSWORD), the bound on the codes kept while the broker
// is slow or away, and how long the end waits for it.
struct PublishOptions {
    std::string url;
    std::string caFile;
    std::string passwordFile;
    std::size_t queueBytes = std::size_t{64} << 20;
    int lingerSeconds = 10;
};

}  // namespace tz4870
