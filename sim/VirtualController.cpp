#include "sim/VirtualController.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tz4870 {

namespace {

// SplitMix64: the same bytes for the same seed on every platform.
std::uint64_t NextRandom(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

}  // namespace

VirtualController::VirtualController(const SimulationConfig& config)
    : config(config),
      coding(BoardCatalogue::CodingFor(config.part, config.BoardName())),
      noise(config),
      babbleState(config.seed) {}

void VirtualController::Opened() {
    ++opens;
    attemptsSinceOpen = 0;
    state = State::Idle;
    armed = false;
}

void VirtualController::Replugged() {
    unplugDue = false;
    unplugged = false;
    config.faults.unplugAfter = -1;
}

void VirtualController::Purge() {
    pending.clear();
    bytesOwed = 0;
    samplesOwed = 0;
    if (config.faults.babble) babbleTaken = std::max(babbleTaken, BabbleArrived(lastNowUs));
}

void VirtualController::Receive(const void* data, std::size_t count, std::int64_t nowUs) {
    lastNowUs = std::max(lastNowUs, nowUs);
    // A babbling controller hears nothing; an echoing one only hands it back.
    if (config.faults.babble) return;
    if (config.faults.echo) {
        if (count > 0) Emit(std::string(static_cast<const char*>(data), count), nowUs + kSampleDelayUs);
        return;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < count && !unplugDue; ++i) Step(bytes[i], nowUs);
    UnplugWhenDrained();
}

void VirtualController::UnplugWhenDrained() {
    // Replies the controller sent before it went are already on the wire and
    // reach the host, however many commands the host had sent ahead.
    if (unplugDue && pending.empty()) unplugged = true;
}

void VirtualController::Step(std::uint8_t byte, std::int64_t nowUs) {
    if (config.faults.noController || opens <= config.faults.silentOpens) return;
    switch (state) {
        case State::AfterProbe:
        case State::AfterIdentify: {
            const bool probe = state == State::AfterProbe;
            state = State::Idle;
            if (byte != '\n') break;
            if (!Answers()) return;
            if (probe) {
                Emit(Padded(config.faults.wrongBanner ? "HX814,USBSPI,FW2.1," : "USBSPI,HX814,FW2.1,"),
                     nowUs + kReplyDelayUs);
            } else {
                const char* prefix = config.faults.noPrefix ? ",K4471-A," : ",J4471-A,";
                Emit(Padded(config.part + prefix + config.BoardName() + ","), nowUs + kReplyDelayUs);
            }
            return;
        }
        case State::InRead:
            if (byte == 'R') {
                ++readPairs;
                return;
            }
            if (byte == 'X') return;
            state = State::Idle;
            if (byte == 'Z') {
                ServeSample(nowUs);
                return;
            }
            break;
        case State::InBlock:
            if (byte == 0x80) {
                ++blockBytes;
                return;
            }
            state = State::Idle;
            if (byte == '\n') {
                armed = blockBytes == 7;
                if (armed) ++resyncBlocks;
                return;
            }
            armed = false;
            break;
        case State::Idle:
            break;
    }
    // Idle, or a byte that broke off the sequence before it. Only the wake
    // byte may follow a resynchronisation block.
    if (byte != 0x81) armed = false;
    switch (byte) {
        case 'i':
            state = State::AfterProbe;
            break;
        case 'I':
            state = State::AfterIdentify;
            break;
        case 'x':
            state = State::InRead;
            readPairs = 0;
            break;
        case 0x80:
            state = State::InBlock;
            blockBytes = 1;
            break;
        case 0x81: {
            if (!armed) break;
            armed = false;
            const int attempt = attemptsSinceOpen++;
            if ((config.faults.helloAttempt < 0 || attempt == config.faults.helloAttempt) && Answers()) {
                ++hellosSent;
                Emit("hello\n", nowUs + kHelloDelayUs);
            }
            break;
        }
        case 'Z':
            // The host's flush, which opens every reset: what follows is the
            // reset's first resynchronisation attempt, also where the host
            // cannot be seen reopening the port (a pseudo-terminal).
            attemptsSinceOpen = 0;
            break;
        default:
            // Line feeds and anything unknown get no answer.
            break;
    }
}

void VirtualController::ServeSample(std::int64_t nowUs) {
    const SimulationFaults& faults = config.faults;
    if (faults.unplugAfter >= 0 && samplesServed >= faults.unplugAfter) {
        unplugDue = true;
        return;
    }
    if (!Answers()) return;
    ++samplesServed;
    const auto convertUs = static_cast<std::int64_t>(std::llround(config.convertMicroseconds));
    // The converter takes the sample when it starts the conversion, behind
    // any it is still busy with.
    const std::int64_t sampledUs = convertUs > 0 ? std::max(nowUs, converterFreeUs) : nowUs;
    const std::int32_t code = noise.NextCode(static_cast<double>(sampledUs) * 1e-6, coding);
    std::string digits = BoardCatalogue::EncodeFrame(code, coding, 2 * readPairs);
    if (faults.garbled && digits.size() > 1) digits[1] = 'G';
    if (faults.nulByte && !digits.empty()) digits[0] = '\0';
    if (faults.shortReply && !digits.empty()) digits.pop_back();
    if (faults.longReply) digits.push_back('0');
    digits.push_back(faults.noLineFeed ? '\r' : '\n');

    std::int64_t ready = nowUs + kSampleDelayUs;
    if (convertUs > 0) {
        // One converter: a command that arrives while it is busy waits its turn.
        converterFreeUs = sampledUs + convertUs;
        ready = converterFreeUs + kSampleDelayUs;
    }
    if (faults.late) {
        // Half a time-out past the second read's end, so that a host running
        // late on a busy machine still gives up before the reply is there.
        Emit(std::move(digits), nowUs + 2 * readTimeoutUs + readTimeoutUs / 2, true);
    } else if (faults.splitReply && digits.size() > 1) {
        const std::size_t half = digits.size() / 2;
        Emit(digits.substr(0, half), ready);
        Emit(digits.substr(half), nowUs + readTimeoutUs + readTimeoutUs / 4, true);
    } else {
        Emit(std::move(digits), ready, true);
    }
    mostSamplesOwed = std::max(mostSamplesOwed, ++samplesOwed);
}

bool VirtualController::Answers() {
    const bool answered = !config.faults.everyOther || commandsHeard % 2 == 0;
    ++commandsHeard;
    return answered;
}

std::uint64_t VirtualController::BabbleArrived(std::int64_t nowUs) {
    if (nowUs < 0) return 0;
    return (static_cast<std::uint64_t>(nowUs / kBabblePeriodUs) + 1) * kBabbleChunkBytes;
}

std::size_t VirtualController::BabbleWaiting(std::int64_t nowUs) const {
    const std::uint64_t arrived = BabbleArrived(nowUs);
    if (arrived <= babbleTaken) return 0;
    return static_cast<std::size_t>(std::min<std::uint64_t>(arrived - babbleTaken, kBabbleBufferBytes));
}

void VirtualController::Emit(std::string bytes, std::int64_t readyUs, bool endsSample) {
    // A serial line keeps its order: nothing overtakes a reply still on its way.
    if (!pending.empty()) readyUs = std::max(readyUs, pending.back().readyUs);
    bytesOwed += bytes.size();
    pending.push_back({readyUs, std::move(bytes), endsSample});
}

std::string VirtualController::Padded(std::string text) {
    text.resize(49, ' ');
    text.push_back('\n');
    return text;
}

std::size_t VirtualController::Available(std::int64_t nowUs) const {
    if (config.faults.babble) return BabbleWaiting(nowUs);
    std::size_t total = 0;
    for (const Chunk& chunk : pending) {
        if (chunk.readyUs > nowUs) break;
        total += chunk.bytes.size();
    }
    return total;
}

std::int64_t VirtualController::ArrivalOf(std::size_t count) const {
    if (config.faults.babble) {
        // More than the buffer holds never waits at once: older bytes are lost first.
        if (count == 0 || count > kBabbleBufferBytes) return -1;
        const std::uint64_t chunks = (babbleTaken + count + kBabbleChunkBytes - 1) / kBabbleChunkBytes;
        return static_cast<std::int64_t>(chunks - 1) * kBabblePeriodUs;
    }
    std::size_t total = 0;
    for (const Chunk& chunk : pending) {
        total += chunk.bytes.size();
        if (total >= count) return chunk.readyUs;
    }
    return -1;
}

std::int64_t VirtualController::NextArrival(std::int64_t nowUs) const {
    if (config.faults.babble) {
        return (std::max<std::int64_t>(nowUs, 0) / kBabblePeriodUs + 1) * kBabblePeriodUs;
    }
    for (const Chunk& chunk : pending) {
        if (chunk.readyUs > nowUs) return chunk.readyUs;
    }
    return -1;
}

std::size_t VirtualController::Take(void* buffer, std::size_t count, std::int64_t nowUs) {
    auto* out = static_cast<char*>(buffer);
    lastNowUs = std::max(lastNowUs, nowUs);
    if (config.faults.babble) {
        const std::uint64_t arrived = BabbleArrived(nowUs);
        if (arrived > babbleTaken + kBabbleBufferBytes) babbleTaken = arrived - kBabbleBufferBytes;
        const std::size_t n = std::min(count, BabbleWaiting(nowUs));
        for (std::size_t i = 0; i < n; i += 8) {
            const std::uint64_t random = NextRandom(babbleState);
            std::memcpy(out + i, &random, std::min<std::size_t>(8, n - i));
        }
        babbleTaken += n;
        return n;
    }
    std::size_t taken = 0;
    while (taken < count && !pending.empty() && pending.front().readyUs <= nowUs) {
        Chunk& chunk = pending.front();
        const std::size_t n = std::min(count - taken, chunk.bytes.size());
        std::memcpy(out + taken, chunk.bytes.data(), n);
        taken += n;
        bytesOwed -= n;
        chunk.bytes.erase(0, n);
        if (chunk.bytes.empty()) {
            if (chunk.endsSample) --samplesOwed;
            pending.pop_front();
        }
    }
    UnplugWhenDrained();
    return taken;
}

}  // namespace tz4870
