#pragma once

#include <cstdint>
#include <string>

namespace tz4870 {

// What a simulated controller misbehaves with. Each is off by default.
struct SimulationFaults {
    bool noDevice = false;          // the driver lists no device at all
    bool noController = false;      // a device is listed but nothing answers on it
    bool wrongBanner = false;       // the probe reply does not begin with "USBSPI"
    bool noPrefix = false;          // the identification's second field lacks "J4471"
    bool shortReply = false;        // sample replies lose their last hex digit
    bool splitReply = false;        // sample replies arrive in two pieces, the second after one read time-out
    bool garbled = false;           // sample replies carry a non-hex digit
    bool late = false;              // sample replies arrive only after two read time-outs
    bool noLineFeed = false;        // sample replies end in a carriage return instead of a line feed
    bool longReply = false;         // sample replies carry one digit too many
    bool nulByte = false;           // sample replies carry an embedded NUL byte
    // Garbage on the line, whatever the host sends:
    bool babble = false;            // random bytes without end, and no answer to anything
    bool echo = false;              // every byte sent comes straight back, and nothing else
    bool everyOther = false;        // only every other command with a reply gets it (the first does)
    std::int64_t unplugAfter = -1;  // the controller disappears after serving this many samples
    int helloAttempt = -1;   // only this resynchronisation attempt after an open gets "hello" (0 based)
    int openFailAfter = -1;  // opens after this many succeed fail; 0 makes every open fail
};

// One virtual controller with its demo board and input signal, as given by
// TZ4870_SIMULATE or hx814-sim's argument: "1" for the default board, or
// "key=value;key=value" with the keys part, board, volts, noise, drift,
// mains, convert, seed and fault.
struct SimulationConfig {
    std::string part = "TZ48010C-2";
    std::string board;               // empty: the catalogue's board for the part
    double volts = 2.048;            // input voltage
    double noiseMicrovolts = 500.0;  // white Gaussian noise, rms
    double driftMicrovoltsPerSecond = 0.0;
    double mainsMicrovolts = 0.0;  // 50 Hz pickup, amplitude
    // Time of one conversion; the converter does one at a time, so commands
    // sent ahead queue behind it. 0: only the reply's fixed delay.
    double convertMicroseconds = 0.0;
    std::uint64_t seed = 1;
    SimulationFaults faults;

    // Throws std::invalid_argument naming the offending key or value.
    static SimulationConfig Parse(const std::string& text);
    // The board name the controller reports.
    std::string BoardName() const;
};

}  // namespace tz4870
