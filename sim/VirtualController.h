#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "sim/BoardCatalogue.h"
#include "sim/NoiseModel.h"
#include "sim/SimulationConfig.h"

namespace tz4870 {

// One simulated HX814 with its demo board: a state machine driven byte by
// byte by what the host sends, queuing timed replies for the host to read.
// It knows nothing of time-outs or handles; the backend that carries it (the
// in-process driver or hx814-sim's pseudo-terminal) asks when bytes are due.
class VirtualController {
  public:
    static constexpr std::int64_t kReplyDelayUs = 1000;  // probe and identification
    // A sample's reply follows its conversion (the convert setting) after this.
    static constexpr std::int64_t kSampleDelayUs = 200;
    static constexpr std::int64_t kHelloDelayUs = 20000;
    // The babble fault: this many random bytes every period (128 kB/s, so
    // every read the host makes is filled at once), of which at most the
    // buffer's worth wait to be read; older ones are lost, as in an overrun.
    static constexpr std::size_t kBabbleChunkBytes = 256;
    static constexpr std::int64_t kBabblePeriodUs = 2000;
    static constexpr std::size_t kBabbleBufferBytes = 4096;

    explicit VirtualController(const SimulationConfig& config);

    const SimulationConfig& Config() const { return config; }
    const BoardCoding& Coding() const { return coding; }

    // The host opened the port: the resynchronisation attempts count afresh.
    void Opened();
    // The host's read time-out, which the split and late faults aim past.
    void SetReadTimeoutMs(std::uint32_t ms) { readTimeoutUs = static_cast<std::int64_t>(ms) * 1000; }

    void Receive(const void* data, std::size_t count, std::int64_t nowUs);
    std::size_t Available(std::int64_t nowUs) const;
    // When `count` bytes will have arrived, or -1 if not without more commands.
    std::int64_t ArrivalOf(std::size_t count) const;
    // Time of the next byte still on its way, or -1.
    std::int64_t NextArrival(std::int64_t nowUs) const;
    // Bytes of reply queued and not yet taken, arrived or still on their way
    // (the babble fault's bytes are not queued).
    std::size_t BytesOwed() const { return bytesOwed; }
    std::size_t Take(void* buffer, std::size_t count, std::int64_t nowUs);
    // Drops what has arrived and not been read. A babbling controller goes on
    // babbling: what it sends after the purge arrives as before.
    void Purge();

    // Set once the unplug fault has fired and the replies served before it
    // have been taken; the carrier then drops the device.
    bool Unplugged() const { return unplugged; }
    // Plugged in again: serves on, without the unplug fault.
    void Replugged();

    std::int64_t SamplesServed() const { return samplesServed; }
    int ResyncBlocks() const { return resyncBlocks; }
    int HellosSent() const { return hellosSent; }
    // The most sample replies ever owed to the host at once: asked for and
    // not yet read in full. This end's view of the host's read-ahead.
    int MostSamplesOwed() const { return mostSamplesOwed; }

  private:
    enum class State { Idle, AfterProbe, AfterIdentify, InRead, InBlock };
    struct Chunk {
        std::int64_t readyUs;
        std::string bytes;
        bool endsSample = false;  // the last bytes of a sample's reply
    };

    void Step(std::uint8_t byte, std::int64_t nowUs);
    // Whether a command with a reply gets it: under the everyother fault only
    // every other one does, counted across probes, identifications, wakes
    // and samples alike.
    bool Answers();
    // The babble fault's bytes: how many have arrived by `nowUs` since the
    // controller started, and how many of those wait to be read.
    static std::uint64_t BabbleArrived(std::int64_t nowUs);
    std::size_t BabbleWaiting(std::int64_t nowUs) const;
    void Emit(std::string bytes, std::int64_t readyUs, bool endsSample = false);
    void ServeSample(std::int64_t nowUs);
    void UnplugWhenDrained();
    static std::string Padded(std::string text);

    SimulationConfig config;
    BoardCoding coding;
    NoiseModel noise;
    std::deque<Chunk> pending;
    std::size_t bytesOwed = 0;  // of every chunk in pending
    State state = State::Idle;
    int readPairs = 0;
    int blockBytes = 0;
    bool armed = false;
    int attemptsSinceOpen = 0;
    int opens = 0;
    std::int64_t readTimeoutUs = 300000;
    bool unplugDue = false;  // the unplug fault has fired: no more answers
    bool unplugged = false;
    std::int64_t converterFreeUs = 0;
    std::int64_t samplesServed = 0;
    int resyncBlocks = 0;
    int hellosSent = 0;
    int samplesOwed = 0;
    int mostSamplesOwed = 0;
    std::uint64_t commandsHeard = 0;  // commands with a reply, for everyother
    std::uint64_t babbleTaken = 0;    // babble bytes read or lost so far
    std::uint64_t babbleState;        // the babble's random generator
    // The latest time a carrier has shown us, for Purge, which comes without one.
    std::int64_t lastNowUs = 0;
};

}  // namespace tz4870
