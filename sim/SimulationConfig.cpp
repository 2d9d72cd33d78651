/*
 * Turns the text of a simulation setting into SimulationConfig values, or throws
 * std::invalid_argument saying which key, value or list entry was refused. Parse cuts the text at
 * semicolons and then at the first equals sign; it stores the general keys itself, hands fault
 * tokens to ApplyFault and leaves the rest to ApplySignalKey. Limits that one value can settle are
 * checked as it is read. Those that depend on several keys wait for CheckSignal after the last
 * pair, so keys may come in any order. ParseList runs Parse once per controller and adds the
 * controller's place to an error.
 */
#include "sim/SimulationConfig.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "sim/BoardCatalogue.h"

namespace tz4870 {

namespace {

// Being noreturn, it lets callers carry on below a failed check without an else. ParseList strips
// this same prefix from a caught message, so the two texts must change together.
[[noreturn]] void Fail(const std::string& what) {
    throw std::invalid_argument("TZ4870_SIMULATE: " + what);
}

// Only spaces and tabs go; a line break stays in the text. The result is a copy, so it stays valid
// after the caller moves its view on.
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
    // from_chars takes no leading plus, so `first` steps over one and "+5" reads as 5. In "+-5",
    // and for a lone "+", the plus stays and makes from_chars refuse the text.
    const char* last = value.data() + value.size();
    double number = 0;
    const auto [end, error] = std::from_chars(first, last, number, std::chars_format::general);
    // The whole text must be used up: "5mV" stops at the m and fails. from_chars accepts "inf" and
    // "nan", so isfinite has to turn them away.
    if (error != std::errc() || end != last || !std::isfinite(number)) {
        Fail("'" + key + "=" + value + "' is not a number");
    }
    return number;
}

std::int64_t ParseCount(const std::string& key, const std::string& value) {
    // Eighteen nines still fit in 64 bits, so stoll cannot throw out_of_range, which ParseList's
    // handler would not catch. A sign is refused as well; ParseCode takes its minus off first.
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos || value.size() > 18) {
        Fail("'" + key + "' needs a whole number of at most 18 digits, not '" + value + "'");
    }
    return std::stoll(value);
}

// Names travel in the comma-separated identification reply, 49 bytes in all.
void CheckName(const std::string& key, const std::string& value) {
    // Two names of 19, the nine characters of ",J4471-A," and the closing comma make 48, which
    // fits the 49 that VirtualController::Padded keeps before its line feed. Longer names would be
    // cut off there.
    if (value.empty() || value.size() > 19) Fail("'" + key + "' must be 1 to 19 characters");
    for (const char c : value) {
        // Bytes above 0x7F fail whether char is signed (negative, so below 0x21) or unsigned
        // (above 0x7E). A space inside the name fails too.
        if (c == ',' || c < 0x21 || c > 0x7E) {
            Fail("'" + key + "=" + value + "' may hold only printable characters other than a comma");
        }
    }
}

void ApplyFault(SimulationFaults& faults, const std::string& token) {
    const auto colon = token.find(':');
    const std::string name = token.substr(0, colon);
    const std::string argument = colon == std::string::npos ? std::string() : token.substr(colon + 1);
    // Looks for the colon and not at the argument, so "late:" is refused just like "late:3".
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
    if (name == "unplug" || name == "hello" || name == "openfail" || name == "silent") {
        if (colon == std::string::npos) Fail("fault '" + name + "' needs ':N'");
        // Nothing trims around the colon here, so "unplug: 5" fails on its space, and "unplug:"
        // fails as an empty count.
        const std::int64_t n = ParseCount("fault=" + name, argument);
        if (name == "unplug") faults.unplugAfter = n;
        // Cut down before the cast because 18 digits do not fit an int; unplugAfter is 64 bits
        // wide and takes n as it is. The value counts from 0, so hello:2 greets only the third
        // attempt.
        if (name == "hello") faults.helloAttempt = static_cast<int>(std::min<std::int64_t>(n, 1000));
        if (name == "openfail") faults.openFailAfter = static_cast<int>(std::min<std::int64_t>(n, 1000000));
        if (name == "silent") faults.silentOpens = static_cast<int>(std::min<std::int64_t>(n, 1000000));
        return;
    }
    Fail("unknown fault '" + name +
         "' (known: nodevice, nocontroller, banner, noprefix, short, split, garbled, late, nolf, long, nul, "
         "babble, echo, everyother, unplug:N, hello:K, openfail:N, silent:N)");
}

// "A:B" into its two halves.
std::pair<std::string, std::string> SplitColon(const std::string& key, const std::string& value) {
    // Cuts at the first colon. In "3:-60:1" the second half becomes "-60:1", which ParseNumber
    // then refuses; an empty half is likewise left for the caller to refuse.
    const auto colon = value.find(':');
    if (colon == std::string::npos) Fail("'" + key + "=" + value + "' needs the form A:B");
    return {Trim(std::string_view(value).substr(0, colon)), Trim(std::string_view(value).substr(colon + 1))};
}

std::int32_t ParseCode(const std::string& key, const std::string& value) {
    const bool negative = !value.empty() && value[0] == '-';
    const std::int64_t magnitude = ParseCount(key, negative ? value.substr(1) : value);
    // The limit of 16777216 keeps the cast to 32 bits exact. Whether the part has such a code is
    // settled later, in CheckSignal.
    if (magnitude > (std::int64_t{1} << 24)) Fail("'" + key + "=" + value + "' is not a code");
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

// Calls `each` once per non-empty entry, so "5,,7," gives two calls and an empty value none. The
// loop walks a view of `value`, which `each` must therefore leave unchanged.
template <typename Each>
void ForEachListed(const std::string& value, Each each) {
    std::string_view rest = value;
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        const std::string token = Trim(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (!token.empty()) each(token);
    }
}

// The signal source and converter keys; false for a key that is not one of them.
bool ApplySignalKey(SimulationConfig& config, const std::string& key, const std::string& value) {
    SimulationSignal& signal = config.signal;
    SimulationTransfer& transfer = config.transfer;
    if (key == "signal") {
        if (value == "dc") {
            signal.shape = SimulationSignal::Shape::Dc;
        } else if (value == "sine") {
            signal.shape = SimulationSignal::Shape::Sine;
        } else if (value == "triangle") {
            signal.shape = SimulationSignal::Shape::Triangle;
        } else {
            Fail("'signal=" + value + "' is not dc, sine or triangle");
        }
    } else if (key == "freq") {
        signal.hz = ParseNumber(key, value);
        // Zero is the field's default and tells CheckSignal that no frequency was given, so it
        // cannot be accepted as a setting.
        if (!(signal.hz > 0)) Fail("'freq' must be above 0");
    } else if (key == "amp") {
        signal.amplitudeVolts = ParseNumber(key, value);
        if (signal.amplitudeVolts < 0) Fail("'amp' must not be negative");
    } else if (key == "offset") {
        // Assigning makes the optional set, so offset=0 centres the signal on 0 V, while leaving
        // the key out falls back to the volts setting.
        signal.offsetVolts = ParseNumber(key, value);
    } else if (key == "jitter") {
        signal.jitterMicroseconds = ParseNumber(key, value);
        if (signal.jitterMicroseconds < 0) Fail("'jitter' must not be negative");
    } else if (key == "harmonic") {
        ForEachListed(value, [&](const std::string& token) {
            const auto [order, dbc] = SplitColon(key, token);
            const std::int64_t k = ParseCount(key, order);
            if (k < 2 || k > 100) Fail("'harmonic' order must be 2 to 100, not '" + order + "'");
            // Entries add up: harmonic=2:-60;harmonic=3:-70 gives the same list as one key with
            // both. The codes of 'missing' gather in the same way.
            signal.harmonics.push_back({static_cast<int>(k), ParseNumber(key, dbc)});
        });
    } else if (key == "inl") {
        const auto [shape, lsb] = SplitColon(key, value);
        if (shape == "bow") {
            transfer.inl = SimulationTransfer::Inl::Bow;
        } else if (shape == "s") {
            transfer.inl = SimulationTransfer::Inl::S;
        } else {
            Fail("'inl=" + value + "' needs bow:L or s:L");
        }
        transfer.inlLsb = ParseNumber(key, lsb);
    } else if (key == "carry") {
        const auto [bit, width] = SplitColon(key, value);
        // The cut to 64 only makes the number fit an int; the limit that counts depends on the
        // part and is applied in CheckSignal.
        transfer.carryBit = static_cast<int>(std::min<std::int64_t>(ParseCount(key, bit), 64));
        transfer.carryWidthLsb = ParseNumber(key, width);
        // The width is added to a code that is ideally 1 LSB wide: -0.5 leaves half of it, -1
        // leaves nothing.
        if (transfer.carryWidthLsb < -1) Fail("'carry' width must be -1 LSB (missing) or more");
    } else if (key == "missing") {
        ForEachListed(
            value, [&](const std::string& token) { transfer.missingCodes.push_back(ParseCode(key, token)); });
    } else {
        // The key is unknown and nothing was changed; Parse turns this into its error. A bad value
        // for a known key throws instead.
        return false;
    }
    return true;
}

// What only the whole configuration can tell: the source needs its
// frequency, the converter's codes and bits must exist on the part.
void CheckSignal(const SimulationConfig& config) {
    const SimulationSignal& signal = config.signal;
    if (signal.shape != SimulationSignal::Shape::Dc && signal.hz <= 0) Fail("'signal' needs 'freq'");
    if (signal.shape == SimulationSignal::Shape::Dc && !signal.harmonics.empty()) {
        Fail("'harmonic' needs signal=sine or signal=triangle");
    }
    const SimulationTransfer& transfer = config.transfer;
    // An ideal converter needs no code range, so an unsupported part is refused only when one of
    // these errors is set.
    if (transfer.Ideal()) return;
    const BoardCoding coding = BoardCatalogue::CodingFor(config.part, config.BoardName());
    if (!coding.supported) Fail("'inl', 'carry' and 'missing' need a supported part");
    // -1 stands for no carry error and passes. A given 0 fails, and a 16-bit part would allow 1 to
    // 15.
    if (transfer.carryBit >= 0 && (transfer.carryBit < 1 || transfer.carryBit >= coding.bits)) {
        Fail("'carry' bit must be 1 to " + std::to_string(coding.bits - 1) + " on this part");
    }
    for (const std::int32_t code : transfer.missingCodes) {
        // The lowest and highest codes are excluded because TransferModel skips them, and the
        // setting would have no effect. With codes 0 to 65535, 1 to 65534 may be missing.
        if (code <= coding.MinCode() || code >= coding.MaxCode()) {
            Fail("'missing=" + std::to_string(code) + "' is not a code inside the part's range " +
                 std::to_string(coding.MinCode() + 1) + " to " + std::to_string(coding.MaxCode() - 1));
        }
    }
}

}  // namespace

SimulationConfig SimulationConfig::Parse(const std::string& text) {
    SimulationConfig config;
    const std::string whole = Trim(text);
    // Only "1" on its own means the defaults; in "1;noise=5" the first piece has no equals sign
    // and fails.
    if (whole == "1") return config;
    if (whole.empty()) Fail("empty configuration (use 1 or key=value;...)");
    std::string_view rest = whole;
    while (!rest.empty()) {
        const auto semicolon = rest.find(';');
        const std::string pair = Trim(rest.substr(0, semicolon));
        rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
        // Stray semicolons are harmless, and a text of nothing else gives the defaults.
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
            // The program gives a sample's reply two reads of 300 ms: a longer
            // conversion, with the scheduling of a busy host on top, would
            // make every read an error rather than a slow converter.
            if (config.convertMicroseconds < 0 || config.convertMicroseconds > kMostConvertMicroseconds) {
                // The 500000 in this message repeats kMostConvertMicroseconds and has to be
                // changed with it.
                Fail("'convert' needs microseconds from 0 to 500000 (a sample's reply must come within "
                     "the program's read time-outs)");
            }
        } else if (key == "clock") {
            if (value != "real" && value != "virtual") Fail("'clock=" + value + "' is not real or virtual");
            config.virtualClock = value == "virtual";
        } else if (key == "seed") {
            config.seed = static_cast<std::uint64_t>(ParseCount(key, value));
        } else if (key == "fault") {
            std::string_view faults = value;
            while (!faults.empty()) {
                const auto comma = faults.find(',');
                const std::string token = Trim(faults.substr(0, comma));
                faults = comma == std::string_view::npos ? std::string_view() : faults.substr(comma + 1);
                // "none" is skipped and clears nothing: "late,none" still sets late.
                if (!token.empty() && token != "none") ApplyFault(config.faults, token);
            }
        } else if (!ApplySignalKey(config, key, value)) {
            Fail("unknown key '" + key +
                 "' (known: part, board, volts, noise, drift, mains, convert, seed, clock, fault, signal, "
                 "freq, amp, offset, harmonic, jitter, inl, carry, missing)");
        }
    }
    // Has to follow the loop, since a later pair can still change the part, the board or the
    // shape.
    CheckSignal(config);
    return config;
}

std::vector<SimulationConfig> SimulationConfig::ParseList(const std::string& text) {
    if (text.find('|') == std::string::npos) return {Parse(text)};
    std::vector<std::string> pieces;
    std::string_view rest = text;
    // Runs until no bar is left, not until the text is empty, so "1|" yields a second, empty piece
    // that is reported as controller 2.
    for (;;) {
        const auto bar = rest.find('|');
        pieces.emplace_back(rest.substr(0, bar));
        if (bar == std::string_view::npos) break;
        rest = rest.substr(bar + 1);
    }
    std::vector<SimulationConfig> configs;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string which =
            "controller " + std::to_string(i + 1) + " (" + SimulatedSerialNumber(i) + ")";
        if (Trim(pieces[i]).empty()) Fail(which + ": empty configuration (use 1 or key=value;...)");
        try {
            configs.push_back(Parse(pieces[i]));
        } catch (const std::invalid_argument& error) {
            // Fail puts the prefix on again, so without this cut it would appear twice, once in
            // the middle of the message.
            static constexpr std::string_view kPrefix = "TZ4870_SIMULATE: ";
            std::string_view message = error.what();
            if (message.substr(0, kPrefix.size()) == kPrefix) message.remove_prefix(kPrefix.size());
            Fail(which + ": " + std::string(message));
        }
    }
    return configs;
}

std::string SimulatedSerialNumber(std::size_t position) {
    char serial[12];
    // The remainder keeps four digits, so the text fits the buffer: position 0 gives HXSIM0001,
    // 9999 gives HXSIM0000, and 10000 starts again at HXSIM0001.
    std::snprintf(serial, sizeof serial, "HXSIM%04u", static_cast<unsigned>((position + 1) % 10000u));
    return serial;
}

// A board given by key wins over the catalogue's, and a part the catalogue lacks gets the fixed
// name. CheckSignal and VirtualController both look up the coding with this result, so they judge
// the same converter.
std::string SimulationConfig::BoardName() const {
    if (!board.empty()) return board;
    const CatalogueEntry* entry = BoardCatalogue::Find(part);
    return entry != nullptr ? entry->board : "HX7001A";
}

}  // namespace tz4870
