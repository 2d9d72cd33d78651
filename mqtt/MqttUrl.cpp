/*
 * Takes a broker address apart into its fields and puts it together again for display. Parse cuts
 * from the outside in: first the scheme, then the prefix after the first slash, then the user
 * before '@', and last the host and port. Each part is checked as it is cut off, and the first bad
 * one throws std::invalid_argument, so a caller never gets a half-read address.
 */
#include "mqtt/MqttUrl.h"

#include <cctype>
#include <stdexcept>

namespace tz4870 {

namespace {

// Never returns, and the checks in Parse count on that: they go straight on to use what they have
// just tested.
[[noreturn]] void Refuse(const std::string& why) {
    throw std::invalid_argument("the broker address " + why +
                                " (mqtt://[user@]host[:port][/prefix] or mqtts://...)");
}

bool HostCharacter(char c) {
    // The cast matters: isalnum is undefined for negative values, which a plain char can hold.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-' || c == '_';
}

// A topic level a station may publish under: printable, no wildcard.
bool PrefixLevel(const std::string& level) {
    if (level.empty()) return false;
    for (const char c : level) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '+' || c == '#') return false;
    }
    return true;
}

}  // namespace

MqttUrl MqttUrl::Parse(const std::string& text) {
    MqttUrl url;
    std::string rest;
    if (text.rfind("mqtt://", 0) == 0) {
        rest = text.substr(7);
    } else if (text.rfind("mqtts://", 0) == 0) {
        url.tls = true;
        url.port = 8883;
        rest = text.substr(8);
    } else {
        Refuse("must begin with mqtt:// or mqtts://");
    }
    const std::size_t slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    if (slash != std::string::npos) {
        const std::string prefix = rest.substr(slash + 1);
        if (!prefix.empty()) {
            std::size_t start = 0;
            for (;;) {
                const std::size_t next = prefix.find('/', start);
                // For the last level `next` is npos, and substr cuts the huge length down to what
                // is left. "a/b" is checked as "a" and "b"; "a/" is refused for its empty second
                // level, while a lone slash after the host just means no prefix.
                if (!PrefixLevel(prefix.substr(start, next - start)))
                    Refuse("has a prefix with an empty level, a wildcard or a control character");
                if (next == std::string::npos) break;
                start = next + 1;
            }
            url.prefix = prefix;
        }
    }
    // Searches from the back, so a user name may itself contain '@': in a@b@host the user is a@b.
    if (const std::size_t at = authority.rfind('@'); at != std::string::npos) {
        url.user = authority.substr(0, at);
        authority = authority.substr(at + 1);
        if (url.user.find(':') != std::string::npos)
            throw std::invalid_argument(
                "the broker address carries a password: give it in a file (--mqtt-password-file) or in "
                "TZ4870_MQTT_PASSWORD instead, never on the command line");
        if (url.user.empty()) Refuse("has an empty user name before '@'");
        for (const char c : url.user)
            if (static_cast<unsigned char>(c) < 0x20) Refuse("has a control character in the user name");
    }
    std::string host = authority;
    std::string port;
    // An IPv6 host needs brackets because its colons would look like the start of a port.
    // [::1]:1884 gives host ::1, stored without brackets, and port 1884.
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos) Refuse("has an unclosed '['");
        host = authority.substr(1, close - 1);
        const std::string after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') Refuse("has text after ']'");
            port = after.substr(1);
            if (port.empty()) Refuse("has an empty port");
        }
        for (const char c : host)
            if (std::isxdigit(static_cast<unsigned char>(c)) == 0 && c != ':' && c != '.')
                Refuse("has a bracketed host that is no IPv6 address");
    } else {
        // An IPv6 address without brackets fails here or below: fe80::1 splits into host fe80 and
        // port ":1", which is no number.
        const std::size_t colon = authority.find(':');
        if (colon != std::string::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
            if (port.empty()) Refuse("has an empty port");
        }
        for (const char c : host)
            if (!HostCharacter(c)) Refuse("has a host name with a character no host name has");
    }
    if (host.empty()) Refuse("has no host");
    url.host = host;
    if (!port.empty()) {
        // At most five digits also keeps stoi from overflowing; the range check then catches 0 and
        // 65536 to 99999.
        if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
            Refuse("has a port that is not a number from 1 to 65535");
        const int number = std::stoi(port);
        if (number < 1 || number > 65535) Refuse("has a port that is not a number from 1 to 65535");
        url.port = number;
    }
    return url;
}

std::string MqttUrl::Shown() const {
    std::string shown = tls ? "mqtts://" : "mqtt://";
    if (!user.empty()) shown += user + "@";
    shown += host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return shown + ":" + std::to_string(port) + "/" + prefix;
}

}  // namespace tz4870
