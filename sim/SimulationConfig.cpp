#include "sim/SimulationConfig.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string_view>

#include "sim/BoardCatalogue.h"

namespace tz4870 {

namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw std::invalid_argument("TZ4870_SIMULATE: " + what);
}

std::string Trim(std::string_view text) {
    const auto begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    const auto end = text.find_last_not_of(" \t");
    return std::string(text.substr(begin, end - begin + 1));
}

double ParseNumber(const std::string& key, const std::string& value) {
    if (value.empty()) Fail("'" + key + "' needs a number");
    // Decimal only, and the same under every locale: strtod would also take
    // hexadecimal (0x10 as sixteen) and, in the window, the user's decimal comma.
    const char* first = value.data() + (value[0] == '+' && value.size() > 1 && value[1] != '-' ? 1 : 0);
    const char* last = value.data() + value.size();
    double number = 0;
    const auto [end, error] = std::from_chars(first, last, number, std::chars_format::general);
    if (error != std::errc() || end != last || !std::isfinite(number)) {
        Fail("'" + key + "=" + value + "' is not a number");
    }
    return number;
}

std::int64_t ParseCount(const std::string& key, const std::string& value) {
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos || value.size() > 18) {
        Fail("'" + key + "' needs a whole number of at most 18 digits, not '" + value + "'");
    }
    return std::stoll(value);
}

// Names travel in the comma-separated identification reply, 49 bytes in all.
void CheckName(const std::string& key, const std::string& value) {
    if (value.empty() || value.size() > 19) Fail("'" + key + "' must be 1 to 19 characters");
    for (const char c : value) {
        if (c == ',' || c < 0x21 || c > 0x7E) {
            Fail("'" + key + "=" + value + "' may hold only printable characters other than a comma");
        }
    }
}

void ApplyFault(SimulationFaults& faults, const std::string& token) {
    const auto colon = token.find(':');
    const std::string name = token.substr(0, colon);
    const std::string argument = colon == std::string::npos ? std::string() : token.substr(colon + 1);
    const auto flag = [&](bool& target) {
        if (colon != std::string::npos) Fail("fault '" + name + "' takes no argument");
        target = true;
    };
    if (name == "nodevice") return flag(faults.noDevice);
    if (name == "nocontroller") return flag(faults.noController);
    if (name == "banner") return flag(faults.wrongBanner);
    if (name == "noprefix") return flag(faults.noPrefix);
    if (name == "short") return flag(faults.shortReply);
    if (name == "split") return flag(faults.splitReply);
    if (name == "garbled") return flag(faults.garbled);
    if (name == "late") return flag(faults.late);
    if (name == "nolf") return flag(faults.noLineFeed);
    if (name == "long") return flag(faults.longReply);
    if (name == "nul") return flag(faults.nulByte);
    if (name == "babble") return flag(faults.babble);
    if (name == "echo") return flag(faults.echo);
    if (name == "everyother") return flag(faults.everyOther);
    if (name == "unplug" || name == "hello" || name == "openfail") {
        if (colon == std::string::npos) Fail("fault '" + name + "' needs ':N'");
        const std::int64_t n = ParseCount("fault=" + name, argument);
        if (name == "unplug") faults.unplugAfter = n;
        if (name == "hello") faults.helloAttempt = static_cast<int>(std::min<std::int64_t>(n, 1000));
        if (name == "openfail") faults.openFailAfter = static_cast<int>(std::min<std::int64_t>(n, 1000000));
        return;
    }
    Fail("unknown fault '" + name +
         "' (known: nodevice, nocontroller, banner, noprefix, short, split, garbled, late, nolf, long, nul, "
         "babble, echo, everyother, unplug:N, hello:K, openfail:N)");
}

}  // namespace

SimulationConfig SimulationConfig::Parse(const std::string& text) {
    SimulationConfig config;
    const std::string whole = Trim(text);
    if (whole == "1") return config;
    if (whole.empty()) Fail("empty configuration (use 1 or key=value;...)");
    std::string_view rest = whole;
    while (!rest.empty()) {
        const auto semicolon = rest.find(';');
        const std::string pair = Trim(rest.substr(0, semicolon));
        rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
        if (pair.empty()) continue;
        const auto equals = pair.find('=');
        if (equals == std::string::npos) Fail("'" + pair + "' is not key=value");
        const std::string key = Trim(std::string_view(pair).substr(0, equals));
        const std::string value = Trim(std::string_view(pair).substr(equals + 1));
        if (key == "part") {
            CheckName(key, value);
            config.part = value;
        } else if (key == "board") {
            CheckName(key, value);
            config.board = value;
        } else if (key == "volts") {
            config.volts = ParseNumber(key, value);
        } else if (key == "noise") {
            config.noiseMicrovolts = ParseNumber(key, value);
            if (config.noiseMicrovolts < 0) Fail("'noise' must not be negative");
        } else if (key == "drift") {
            config.driftMicrovoltsPerSecond = ParseNumber(key, value);
        } else if (key == "mains") {
            config.mainsMicrovolts = ParseNumber(key, value);
        } else if (key == "convert") {
            config.convertMicroseconds = ParseNumber(key, value);
            // A conversion of more than a second would outlast every read time-out.
            if (config.convertMicroseconds < 0 || config.convertMicroseconds > 1e6) {
                Fail("'convert' needs microseconds from 0 to 1000000");
            }
        } else if (key == "seed") {
            config.seed = static_cast<std::uint64_t>(ParseCount(key, value));
        } else if (key == "fault") {
            std::string_view faults = value;
            while (!faults.empty()) {
                const auto comma = faults.find(',');
                const std::string token = Trim(faults.substr(0, comma));
                faults = comma == std::string_view::npos ? std::string_view() : faults.substr(comma + 1);
                if (!token.empty() && token != "none") ApplyFault(config.faults, token);
            }
        } else {
            Fail("unknown key '" + key +
                 "' (known: part, board, volts, noise, drift, mains, convert, seed, fault)");
        }
    }
    return config;
}

std::string SimulationConfig::BoardName() const {
    if (!board.empty()) return board;
    const CatalogueEntry* entry = BoardCatalogue::Find(part);
    return entry != nullptr ? entry->board : "HX7001A";
}

}  // namespace tz4870
