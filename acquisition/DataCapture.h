#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "platform/usb/UsbDriver.h"
#include "rules/RequestRules.h"

namespace tz4870 {

struct PartCoding;

// The program's only path to the controller: finds an HX814 among the devices
// the driver lists, identifies the demo board behind it, and reads and
// decodes one conversion result at a time (with read-ahead, the replies that
// have already arrived are read together and decoded in turn from a buffer).
// Constructing one leaves its device open; a failing Identify, Reset or
// ReadSample leaves it closed, and the owner then builds a new one. Used by
// one thread at a time; no lock.
class DataCapture {
  public:
    // Searches the driver's devices. Raises NoControllerException,
    // NoDaughterBoardException, OpenDeviceException or ResetException, and
    // StoppedException when `stop` ends a wait of the search's resets.
    explicit DataCapture(std::shared_ptr<UsbDriver> driver, LinkStop* stop = nullptr);
    ~DataCapture();

    DataCapture(const DataCapture&) = delete;
    DataCapture& operator=(const DataCapture&) = delete;

    // Opens the device named by serialNumber. Raises OpenDeviceException.
    void Open();
    // Part name and board name, both empty on failure (device then closed).
    // Raises ResetException from the reset after a short reply.
    std::pair<std::wstring, std::wstring> Identify();
    // Reopens and resynchronises the controller. Raises ResetException, or
    // StoppedException when the stop ends one of its waits.
    void Reset();
    // What ends the link's waits from now on (Reset's and those of the
    // resets that Identify makes); null for nothing. It must outlive its use.
    void SetStop(LinkStop* linkStop) { stop = linkStop; }
    // Most sample commands that may be on their way at once.
    static constexpr int kMaxReadAhead = static_cast<int>(rules::kReadAhead.highest);
    static constexpr std::int64_t kNoEnd = std::numeric_limits<std::int64_t>::max();

    // How many sample commands ReadSample keeps on their way ahead of the
    // reply it reads, brought into 1 to kMaxReadAhead. At 1, the default,
    // every sample is one command and one reply.
    void SetReadAhead(int commands);
    int ReadAhead() const { return readAhead; }
    // One decoded code; each reply is checked alike whatever the read-ahead.
    // `wanted` is how many samples the caller still means to read, this one
    // included: no command goes out for a sample past them. Raises
    // ReadDataException.
    std::int32_t ReadSample(std::int64_t wanted = kNoEnd);
    // Reads and drops the replies of commands sent ahead and not yet read, so
    // that a run stopped early leaves nothing on the link for the next
    // exchange. Raises nothing: what does not come within the read time-out
    // is left to the drain of the next Reset.
    void DiscardReadAhead();
    std::wstring GetPartName() const { return partName; }

    bool IsOpen() const { return isOpen; }
    std::int32_t PartCode() const { return partCode; }
    std::int32_t ResolutionBits() const { return resolutionBits; }
    std::int32_t HexDigits() const { return hexDigits; }
    double SpanFactor() const { return spanFactor; }
    std::string ReadCommand() const { return readCommand; }
    std::string SerialNumber() const { return serialNumber; }
    std::string Description() const { return description; }

  private:
    void Search();
    // `reopening`: the reset opens the device again at once, and the
    // driver keeps it this link's meanwhile.
    void Close(bool reopening = false);
    void Send(const void* bytes, std::size_t count);
    std::size_t Receive(void* buffer, std::size_t count);
    // Sends a command that expects 50 bytes, with one reset and retry.
    bool Ask(const char* command, char (&reply)[50]);
    bool Resynchronise(int attempt);
    // One of the protocol's waits, on the driver's clock. False when the
    // stop ended it.
    bool Pause(std::uint32_t ms);
    void SendReadCommands(int count);
    // The next reply, whole or as much of it as came; fills `reply` with at
    // most `expected` bytes and says how many.
    std::size_t TakeReply(char* reply, std::size_t expected);
    void ReadArrivedReplies(std::size_t expected);
    PartCoding Coding() const;

    std::shared_ptr<UsbDriver> driver;
    LinkStop* stop = nullptr;
    bool isOpen = false;

    char serialNumber[12] = {};
    char description[52] = {};
    std::int32_t partCode = 0;
    std::int32_t resolutionBits = 0;
    std::int32_t hexDigits = 4;
    std::uint32_t codeMask = 0;
    std::int32_t rightShift = 0;
    std::int32_t signShift = 0;
    double spanFactor = 1.0;
    char readCommand[8] = "xRRXZ";
    std::wstring partName;
    UsbHandle handle = kNoUsbHandle;
    int readAhead = 1;
    int inFlight = 0;  // sample commands sent whose replies are not decoded yet
    // Replies read ahead of their decoding: `arrived` holds `buffered` bytes
    // from `nextByte` on, in the order the link delivered them.
    char arrived[kMaxReadAhead * 8] = {};
    std::size_t nextByte = 0;
    std::size_t buffered = 0;
};

}  // namespace tz4870
