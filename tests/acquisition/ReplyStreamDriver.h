#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "tests/acquisition/ScriptedUsbDriver.h"

namespace tz4870 {

// A scripted controller that answers sample commands from a list of replies,
// in order and on a clock counted in quarters of a read time-out, so that the
// same faulty reply can be met at the same sample by any read-ahead. Each
// reply is one or more pieces, each arriving some quarters after its command
// and never before the bytes ahead of it (a serial line keeps its order). A
// read that finds fewer bytes than it asks for lets a whole time-out pass.
// Past the last reply the controller is unplugged: once everything that came
// is read, the queue and reads fail. The scripted `replies` (probe and
// identification) are read first, as the scripted driver reads them.
class ReplyStreamDriver : public ScriptedUsbDriver {
  public:
    struct Piece {
        std::string bytes;
        int quarters = 0;
    };
    using Reply = std::vector<Piece>;

    std::vector<Reply> samples;
    std::string sampleCommand = "xRRXZ";

    int Write(UsbHandle handle, const void* data, std::size_t count, std::size_t& written) override {
        const std::string bytes(static_cast<const char*>(data), count);
        for (std::size_t at = bytes.find(sampleCommand); at != std::string::npos;
             at = bytes.find(sampleCommand, at + sampleCommand.size())) {
            Answer();
        }
        return ScriptedUsbDriver::Write(handle, data, count, written);
    }

    int Read(UsbHandle handle, void* buffer, std::size_t count, std::size_t& received) override {
        if (!replies.empty()) return ScriptedUsbDriver::Read(handle, buffer, count, received);
        log.push_back("read " + std::to_string(count));
        received = 0;
        if (Unplugged()) return kUsbIoError;
        if (Arrived() < count) now += kTimeoutQuarters;
        auto* bytes = static_cast<char*>(buffer);
        while (received < count && !onTheWay.empty() && onTheWay.front().quarters <= now) {
            Piece& front = onTheWay.front();
            const std::size_t taken = std::min(count - received, front.bytes.size());
            std::memcpy(bytes + received, front.bytes.data(), taken);
            received += taken;
            front.bytes.erase(0, taken);
            if (front.bytes.empty()) onTheWay.pop_front();
        }
        return kUsbOk;
    }

    int GetQueueStatus(UsbHandle, std::size_t& receiveQueue) override {
        log.push_back("queue");
        receiveQueue = Arrived();
        return Unplugged() ? kUsbIoError : kUsbOk;
    }

  private:
    static constexpr int kTimeoutQuarters = 4;

    void Answer() {
        if (answered == samples.size()) return;
        for (const Piece& piece : samples[answered]) {
            const int ready = onTheWay.empty() ? now + piece.quarters
                                               : std::max(now + piece.quarters, onTheWay.back().quarters);
            onTheWay.push_back({piece.bytes, ready});
        }
        ++answered;
    }

    std::size_t Arrived() const {
        std::size_t total = 0;
        for (const Piece& piece : onTheWay) {
            if (piece.quarters > now) break;
            total += piece.bytes.size();
        }
        return total;
    }

    bool Unplugged() const { return answered == samples.size() && onTheWay.empty(); }

    std::deque<Piece> onTheWay;  // arrival times absolute, in quarters
    std::size_t answered = 0;
    int now = 0;
};

}  // namespace tz4870
