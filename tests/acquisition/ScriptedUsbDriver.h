/*
 * Plays the USB driver from memory: a test fills the queues, runs the code that talks to the
 * driver, then compares log with the exchange it expects. Calls on an open handle succeed whatever
 * the handle, and opening is the one call that can be made to fail. The enumeration calls leave no
 * log entry, so a log begins with what is done to the device.
 */
#pragma once

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/usb/UsbDriver.h"

namespace tz4870 {

// A driver whose replies are queued in advance and which logs every call, so
// a test can hold the controller link to its exact exchange. Each Read hands
// out the next queued reply (cut to the count asked for); an empty queue
// reads nothing, as a silent controller would.
class ScriptedUsbDriver : public UsbDriver {
  public:
    std::vector<std::string> serials{"SER1"};
    std::deque<std::string> replies;
    std::deque<std::size_t> queueCounts;  // GetQueueStatus answers; 6 once used up
    // Number of successful opens after which further ones fail; negative means no failure. With 1,
    // the first open succeeds and the later ones are refused.
    int failOpensFrom = -1;
    std::vector<std::string> log;
    int opens = 0;
    int closes = 0;

    int CountDevices(std::uint32_t& count) override {
        count = static_cast<std::uint32_t>(serials.size());
        return kUsbOk;
    }
    int GetDescription(std::uint32_t index, std::string& description) override {
        description = "scripted " + std::to_string(index);
        return kUsbOk;
    }
    // An index past the serials throws std::out_of_range instead of returning a status.
    int GetSerialNumber(std::uint32_t index, std::string& serialNumber) override {
        serialNumber = serials.at(index);
        return kUsbOk;
    }
    // The attempt is logged before it can fail, so refused opens show in the log too. Only
    // successes raise opens, which lets a test compare it with closes.
    int OpenBySerialNumber(const std::string& serialNumber, UsbHandle& handle) override {
        log.push_back("open " + serialNumber);
        if (failOpensFrom >= 0 && opens >= failOpensFrom) return kUsbDeviceNotOpened;
        ++opens;
        handle = 7;
        return kUsbOk;
    }
    int Purge(UsbHandle, unsigned mask) override {
        log.push_back("purge " + std::to_string(mask));
        return kUsbOk;
    }
    int SetTimeouts(UsbHandle, std::uint32_t readMs, std::uint32_t writeMs) override {
        log.push_back("timeouts " + std::to_string(readMs) + " " + std::to_string(writeMs));
        return kUsbOk;
    }
    // The characters are logged as numbers and the flags as 0 or 1: an event character of '\n'
    // appears as 10.
    int SetChars(UsbHandle, char eventChar, bool eventEnabled, char errorChar, bool errorEnabled) override {
        log.push_back("chars " + std::to_string(eventChar) + " " + std::to_string(eventEnabled) + " " +
                      std::to_string(errorChar) + " " + std::to_string(errorEnabled));
        return kUsbOk;
    }
    int Write(UsbHandle, const void* data, std::size_t count, std::size_t& written) override {
        log.push_back("write " + Escape(std::string(static_cast<const char*>(data), count)));
        written = count;
        return kUsbOk;
    }
    int Read(UsbHandle, void* buffer, std::size_t count, std::size_t& received) override {
        log.push_back("read " + std::to_string(count));
        received = 0;
        if (replies.empty()) return kUsbOk;
        // One reply serves one Read. What exceeds count is lost with the pop: a 50-byte reply read
        // with count 6 yields 6 bytes, and the next Read starts on the next reply.
        const std::string reply = replies.front().substr(0, count);
        replies.pop_front();
        std::memcpy(buffer, reply.data(), reply.size());
        received = reply.size();
        return kUsbOk;
    }
    int GetQueueStatus(UsbHandle, std::size_t& receiveQueue) override {
        log.push_back("queue");
        receiveQueue = 6;
        if (!queueCounts.empty()) {
            receiveQueue = queueCounts.front();
            queueCounts.pop_front();
        }
        return kUsbOk;
    }
    int Close(UsbHandle) override {
        log.push_back("close");
        ++closes;
        return kUsbOk;
    }
    // Only logs the pause, so scripted waits take no time.
    void SleepMs(const std::string&, std::uint32_t ms) override {
        log.push_back("sleep " + std::to_string(ms));
    }

    static std::string Escape(const std::string& bytes) {
        std::string text;
        for (const char c : bytes) {
            // Without the cast, bytes from 0x80 up could be negative and print as more than two
            // hex digits; hex has room for just four characters and the terminator.
            const auto u = static_cast<unsigned char>(c);
            if (c == '\n') {
                text += "\\n";
            } else if (u < 0x20 || u >= 0x7F) {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02X", u);
                text += hex;
            } else {
                text.push_back(c);
            }
        }
        return text;
    }

    // Gives a line of exactly 50 bytes: text is filled with spaces, or cut, to 49 and a newline
    // follows. "OK" gets 47 spaces.
    static std::string Padded(std::string text) {
        text.resize(49, ' ');
        return text + "\n";
    }
};

}  // namespace tz4870
