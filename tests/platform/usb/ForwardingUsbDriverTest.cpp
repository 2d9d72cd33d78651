/*
 * Shows that driver decorators pass calls on unchanged, by making each call once on a bare
 * recording backend and once through the decorator, then comparing the answers and the backends'
 * records. The calls stand in two tables: the transfer calls, which every decorator tested must
 * leave alone, and the listing calls, which just the plain ForwardingUsbDriver is held to pass on.
 * A table entry turns the status and the returned values into one string, so a single comparison
 * covers both. A method added to UsbDriver is covered here only once the backend answers it and a
 * table calls it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/usb/ForwardingUsbDriver.h"
#include "platform/usb/PollingUsbDriver.h"
#include "platform/usb/SelectedDeviceUsbDriver.h"

namespace tz4870 {

namespace {

// Serves both as the serial number the backend reports and as the device the selecting decorator
// is given, so that an open for it is let through.
constexpr const char* kSerial = "HX000042";

// A backend that writes down every call with its arguments and answers each
// with a status and results of its own, so that a call a decorator drops,
// alters or answers itself shows as a difference.
class RecordingUsbDriver : public UsbDriver {
  public:
    // Now and OpenFailure are const and add nothing here, so for those two only the answer can
    // show a difference.
    std::vector<std::string> calls;

    int CountDevices(std::uint32_t& count) override {
        calls.push_back("CountDevices");
        count = 1;
        return kUsbOk;
    }
    int GetDescription(std::uint32_t index, std::string& description) override {
        calls.push_back("GetDescription " + std::to_string(index));
        description = "recorded adapter";
        // The statuses 31 to 39 differ from call to call, so a decorator that answers with kUsbOk
        // or with another call's status is noticed.
        return 31;
    }
    int GetSerialNumber(std::uint32_t index, std::string& serialNumber) override {
        calls.push_back("GetSerialNumber " + std::to_string(index));
        // The same serial number is given for any index, so the index passed shows in the record
        // alone.
        serialNumber = kSerial;
        return kUsbOk;
    }
    int OpenBySerialNumber(const std::string& serialNumber, UsbHandle& handle) override {
        calls.push_back("OpenBySerialNumber " + serialNumber);
        // Differs from the handle 5 that the table passes to the other calls, so an opened handle
        // cannot be mistaken for one handed in.
        handle = 77;
        return 32;
    }
    int Purge(UsbHandle handle, unsigned mask) override {
        calls.push_back("Purge " + std::to_string(handle) + " " + std::to_string(mask));
        return 33;
    }
    int SetTimeouts(UsbHandle handle, std::uint32_t readMs, std::uint32_t writeMs) override {
        calls.push_back("SetTimeouts " + std::to_string(handle) + " " + std::to_string(readMs) + " " +
                        std::to_string(writeMs));
        return 34;
    }
    int SetChars(UsbHandle handle, char eventChar, bool eventEnabled, char errorChar,
                 bool errorEnabled) override {
        calls.push_back("SetChars " + std::to_string(handle) + " " + std::to_string(int(eventChar)) + " " +
                        std::to_string(eventEnabled) + " " + std::to_string(int(errorChar)) + " " +
                        std::to_string(errorEnabled));
        return 35;
    }
    int Write(UsbHandle handle, const void* data, std::size_t count, std::size_t& written) override {
        // The data is taken by its count, as it need not end in a zero byte.
        calls.push_back("Write " + std::to_string(handle) + " " +
                        std::string(static_cast<const char*>(data), count));
        // One less than asked, so a decorator that reports the full count is caught: "G\n" has 2
        // bytes and gives 1. The count must be at least 1, since it is unsigned.
        written = count - 1;
        return 36;
    }
    int Read(UsbHandle handle, void* buffer, std::size_t count, std::size_t& received) override {
        calls.push_back("Read " + std::to_string(handle) + " " + std::to_string(count));
        const std::string reply = "7fffe\n";
        // Copies at most count characters and adds no terminator. A count of 6 takes the whole
        // reply, and received then says 6.
        reply.copy(static_cast<char*>(buffer), count);
        received = std::min(count, reply.size());
        return 37;
    }
    int GetQueueStatus(UsbHandle handle, std::size_t& receiveQueue) override {
        calls.push_back("GetQueueStatus " + std::to_string(handle));
        receiveQueue = 12;
        return 38;
    }
    int Close(UsbHandle handle) override {
        calls.push_back("Close " + std::to_string(handle));
        return 39;
    }
    // Notes the wait without really sleeping, so the tests lose no time.
    void SleepMs(const std::string& serial, std::uint32_t ms) override {
        calls.push_back("SleepMs " + serial + " " + std::to_string(ms));
    }
    // A fixed time, so that two separate backends agree on it and a decorator reading a clock of
    // its own does not.
    std::chrono::microseconds Now() const override { return std::chrono::microseconds(123456789); }
    std::string OpenFailure(const std::string& serialNumber) const override {
        return "busy: " + serialNumber;
    }
};

// One call as a caller makes it, and what the caller gets back.
struct Call {
    const char* name;
    // Makes the call and returns the status followed by any returned values as text.
    std::function<std::string(UsbDriver&)> make;
};

// The table is built on the first call and lives to the end of the program, so the reference stays
// valid.
const std::vector<Call>& TransferCalls() {
    static const std::vector<Call> calls = {
        {"OpenBySerialNumber",
         [](UsbDriver& d) {
             // Starts out as no handle, so a decorator that fails to hand the result back gives
             // "32" with another number than 77.
             UsbHandle handle = kNoUsbHandle;
             const int status = d.OpenBySerialNumber(kSerial, handle);
             return std::to_string(status) + " " + std::to_string(handle);
         }},
        {"Purge", [](UsbDriver& d) { return std::to_string(d.Purge(5, kUsbPurgeRx | kUsbPurgeTx)); }},
        {"SetTimeouts", [](UsbDriver& d) { return std::to_string(d.SetTimeouts(5, 250, 1000)); }},
        {"SetChars", [](UsbDriver& d) { return std::to_string(d.SetChars(5, '\n', true, '\x7f', false)); }},
        {"Write",
         [](UsbDriver& d) {
             std::size_t written = 0;
             const int status = d.Write(5, "G\n", 2, written);
             return std::to_string(status) + " " + std::to_string(written);
         }},
        {"Read",
         [](UsbDriver& d) {
             char buffer[8] = {};
             std::size_t received = 0;
             const int status = d.Read(5, buffer, 6, received);
             // The string is built from the received count, not up to a zero byte: the answer is
             // "37 ", then the 6 characters of the reply.
             return std::to_string(status) + " " + std::string(buffer, received);
         }},
        {"GetQueueStatus",
         [](UsbDriver& d) {
             std::size_t queued = 0;
             const int status = d.GetQueueStatus(5, queued);
             return std::to_string(status) + " " + std::to_string(queued);
         }},
        {"Close", [](UsbDriver& d) { return std::to_string(d.Close(5)); }},
        {"SleepMs",
         [](UsbDriver& d) {
             // There is nothing to return, so this entry is judged by the backend's record alone.
             d.SleepMs(kSerial, 25);
             return std::string();
         }},
        {"Now", [](UsbDriver& d) { return std::to_string(d.Now().count()); }},
        {"OpenFailure", [](UsbDriver& d) { return d.OpenFailure(kSerial); }},
    };
    return calls;
}

// Index 3 lies beyond the one device the backend counts, so a forwarding driver that checked the
// index itself, rather than leaving that to the backend, would be noticed.
const std::vector<Call>& ListingCalls() {
    static const std::vector<Call> calls = {
        {"CountDevices",
         [](UsbDriver& d) {
             std::uint32_t count = 0;
             const int status = d.CountDevices(count);
             return std::to_string(status) + " " + std::to_string(count);
         }},
        {"GetDescription",
         [](UsbDriver& d) {
             std::string description;
             const int status = d.GetDescription(3, description);
             return std::to_string(status) + " " + description;
         }},
        {"GetSerialNumber",
         [](UsbDriver& d) {
             std::string serial;
             const int status = d.GetSerialNumber(3, serial);
             return std::to_string(status) + " " + serial;
         }},
    };
    return calls;
}

using Decorate = std::function<std::shared_ptr<UsbDriver>(std::shared_ptr<UsbDriver>)>;

// Through a decorator, a call reaches the backend exactly as made and its
// answer reaches the caller exactly as given.
void ExpectPassedThrough(const std::vector<Call>& calls, const Decorate& decorate) {
    for (const auto& call : calls) {
        // A new backend and decorator for each call keep the records down to that call. Anything
        // the decorator asks of the backend on its own, even while being built, therefore shows as
        // an extra entry.
        RecordingUsbDriver bare;
        const std::string direct = call.make(bare);
        auto backend = std::make_shared<RecordingUsbDriver>();
        auto decorated = decorate(backend);
        EXPECT_EQ(call.make(*decorated), direct) << call.name;
        EXPECT_EQ(backend->calls, bare.calls) << call.name;
    }
}

TEST(ForwardingUsbDriverTest, EveryCallReachesTheBackendAndItsAnswerTheCaller) {
    const Decorate forwarding = [](auto backend) { return std::make_shared<ForwardingUsbDriver>(backend); };
    ExpectPassedThrough(ListingCalls(), forwarding);
    ExpectPassedThrough(TransferCalls(), forwarding);
}

// The decorators change the listing and nothing else: the selected device,
// and a polling driver, talk to the device as the backend itself does and
// tell its time (the retry interval and the protocol's waits on one clock).
TEST(ForwardingUsbDriverTest, TheDecoratorsPassOnEveryCallOutsideTheListing) {
    const std::vector<std::pair<const char*, Decorate>> decorators = {
        {"selected",
         [](auto backend) { return std::make_shared<SelectedDeviceUsbDriver>(backend, kSerial); }},
        {"polling", [](auto backend) { return std::make_shared<PollingUsbDriver>(backend); }},
        {"polling over selected",
         [](auto backend) {
             return std::make_shared<PollingUsbDriver>(
                 std::make_shared<SelectedDeviceUsbDriver>(backend, kSerial));
         }},
    };
    for (const auto& [name, decorate] : decorators) {
        SCOPED_TRACE(name);
        // The listing calls are left out because these decorators may answer them differently: the
        // selecting one, for instance, hides the other devices.
        ExpectPassedThrough(TransferCalls(), decorate);
    }
}

}  // namespace

}  // namespace tz4870
