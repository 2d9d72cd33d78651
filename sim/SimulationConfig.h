#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
    int silentOpens = -1;    // nothing answers during the first this many opens (a board fitted late)
};

// A periodic source in place of the DC input, and its imperfections.
struct SimulationSignal {
    enum class Shape { Dc, Sine, Triangle };
    struct Harmonic {
        int order = 2;
        double dbc = -60.0;  // relative to the fundamental's amplitude
    };
    Shape shape = Shape::Dc;
    double hz = 0.0;
    double amplitudeVolts = 0.0;
    std::optional<double> offsetVolts;  // unset: the volts setting
    std::vector<Harmonic> harmonics;
    double jitterMicroseconds = 0.0;  // rms of the sample time
};

// How the simulated converter departs from an ideal quantiser, in LSB.
struct SimulationTransfer {
    enum class Inl { None, Bow, S };
    Inl inl = Inl::None;
    double inlLsb = 0.0;
    int carryBit = -1;  // -1: no carry error
    double carryWidthLsb = 0.0;
    std::vector<std::int32_t> missingCodes;

    bool Ideal() const { return inl == Inl::None && carryBit < 0 && missingCodes.empty(); }
};

// One virtual controller with its demo board and input signal, as given by
// TZ4870_SIMULATE or hx814-sim's argument: "1" for the default board, or
// "key=value;key=value" with the keys part, board, volts, noise, drift,
// mains, convert, seed, clock, fault, signal, freq, amp, offset, harmonic, jitter,
// inl, carry and missing.
struct SimulationConfig {
    std::string part = "TZ48010C-2";
    std::string board;               // empty: the catalogue's board for the part
    double volts = 2.048;            // input voltage
    double noiseMicrovolts = 500.0;  // white Gaussian noise, rms
    double driftMicrovoltsPerSecond = 0.0;
    double mainsMicrovolts = 0.0;  // 50 Hz pickup, amplitude
    // Time of one conversion; the converter does one at a time, so commands
    // sent ahead queue behind it. 0: only the reply's fixed delay; at most
    // kMostConvertMicroseconds.
    double convertMicroseconds = 0.0;
    static constexpr double kMostConvertMicroseconds = 500000.0;
    std::uint64_t seed = 1;
    // The in-process controller's time runs only while the program waits on
    // it, so its samples come evenly spaced in simulated time however busy
    // the host; hx814-sim always runs in real time.
    bool virtualClock = false;
    SimulationFaults faults;
    SimulationSignal signal;
    SimulationTransfer transfer;

    // Throws std::invalid_argument naming the offending key or value.
    static SimulationConfig Parse(const std::string& text);
    // Several controllers, one configuration each, separated by '|'; one
    // configuration alone is the same as Parse. A fault names the controller
    // by its place in the list and the serial number it is listed under.
    static std::vector<SimulationConfig> ParseList(const std::string& text);
    // The board name the controller reports.
    std::string BoardName() const;
};

// The serial number the simulated controller at `position` (from 0) of a
// list is listed under: HXSIM0001, HXSIM0002, ...
std::string SimulatedSerialNumber(std::size_t position);

}  // namespace tz4870
