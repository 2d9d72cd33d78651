#include "acquisition/DataCapture.h"

#include <algorithm>
#include <cstring>

#include "acquisition/Exceptions.h"
#include "acquisition/PartCoding.h"

namespace tz4870 {

namespace {

constexpr const char* kSource = "DataCapture";
constexpr std::size_t kBannerLength = 50;
constexpr std::uint32_t kShortTimeoutMs = 50;
// Reset leaves this read time-out in force, so sample reads after it wait longer than the search's
// first questions do.
constexpr std::uint32_t kResyncReadTimeoutMs = 300;
// A controller that babbles without pause would keep the drain going for
// ever; past this many full reads the resynchronisation is left to judge it.
constexpr int kMaxDrainReads = 4096;

template <std::size_t N>
void CopyBounded(char (&target)[N], const std::string& text) {
    // Zeroing first guarantees the terminator, since at most N - 1 characters are copied; a longer
    // description is cut to 51.
    std::memset(target, 0, N);
    std::memcpy(target, text.data(), std::min(text.size(), N - 1));
}

std::wstring Widen(const std::string& text) {
    std::wstring wide;
    // Going through unsigned char keeps a byte such as 0x9B at 0x9B instead of sign-extending it,
    // so PartCoding's test for control characters from 0x7F to 0x9F still catches it.
    for (const char c : text) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return wide;
}

}  // namespace

DataCapture::DataCapture(std::shared_ptr<UsbDriver> usbDriver, LinkStop* linkStop)
    : driver(std::move(usbDriver)), stop(linkStop) {
    try {
        Search();
    } catch (...) {
        // Nothing survives a failed construction; the device must not stay open behind it.
        Close();
        throw;
    }
}

DataCapture::~DataCapture() {
    Close();
}

void DataCapture::Search() {
    std::uint32_t count = 0;
    if (driver->CountDevices(count) != kUsbOk || count == 0) {
        throw NoControllerException("No device detected", kSource, 17);
    }
    bool controllerSeen = false;
    bool openRefused = false;
    for (std::uint32_t index = 0; index < count; ++index) {
        std::string listedDescription;
        std::string listedSerial;
        if (driver->GetDescription(index, listedDescription) != kUsbOk) continue;
        // A serial number that does not fit the field could not reopen the device.
        if (driver->GetSerialNumber(index, listedSerial) != kUsbOk || listedSerial.empty() ||
            listedSerial.size() >= sizeof serialNumber) {
            continue;
        }
        // Both fields must be set before Open, which looks the device up by serialNumber; a Reset
        // inside Ask reopens it the same way.
        CopyBounded(description, listedDescription);
        CopyBounded(serialNumber, listedSerial);

        try {
            Open();
        } catch (const OpenDeviceException&) {
            // Busy in another process or not ours to open: another device may
            // still be the controller. Only when none answers is it the answer.
            openRefused = true;
            continue;
        }
        // Drops bytes left from earlier use, which would otherwise be read as the start of the
        // banner.
        driver->Purge(handle, kUsbPurgeRx | kUsbPurgeTx);
        driver->SetTimeouts(handle, kShortTimeoutMs, kShortTimeoutMs);
        driver->SetChars(handle, '\n', true, 0, false);

        char reply[kBannerLength] = {};
        if (!Ask("i\n", reply)) {
            Close();
            continue;
        }
        if (std::memcmp(reply, "USBSPI", 6) != 0) {
            Close();
            continue;
        }
        // From here on a failure means the controller answered but its board did not, which
        // decides the exception raised after the loop.
        controllerSeen = true;
        const auto [part, board] = Identify();
        if (part.empty()) {
            Close();
            continue;
        }
        partName = part;
        spanFactor = 1.0;
        hexDigits = 4;
        signShift = 0;
        std::strcpy(readCommand, "xRRXZ");
        const auto coding = PartCoding::For(part, board);
        // An identified board whose names give no coding ends the search at once; the remaining
        // devices are not tried.
        if (!coding) {
            Close();
            throw NoDaughterBoardException("No device detected", kSource, 165);
        }
        partCode = coding->partCode;
        resolutionBits = coding->resolutionBits;
        hexDigits = coding->hexDigits;
        codeMask = coding->codeMask;
        rightShift = coding->rightShift;
        signShift = coding->signShift;
        spanFactor = coding->spanFactor;
        // The commands For supplies have five or six characters, so they fit the eight-byte array
        // with their terminator.
        std::strcpy(readCommand, coding->readCommand);
        return;
    }
    // The most specific finding wins: a controller without a usable board outranks a device that
    // refused to open, and that outranks finding nothing.
    if (controllerSeen) throw NoDaughterBoardException("No device detected", kSource, 177);
    if (openRefused) throw OpenDeviceException("Error opening device", kSource, 237);
    throw NoControllerException("No device detected", kSource, 179);
}

void DataCapture::Open() {
    if (isOpen) Close();
    UsbHandle opened = kNoUsbHandle;
    if (driver->OpenBySerialNumber(serialNumber, opened) != kUsbOk) {
        throw OpenDeviceException("Error opening device", kSource, 237);
    }
    handle = opened;
    isOpen = true;
}

void DataCapture::Close(bool reopening) {
    if (!isOpen) return;
    isOpen = false;
    // Replies still on their way die with the handle.
    inFlight = 0;
    buffered = 0;
    if (reopening) {
        driver->CloseToReopen(handle);
    } else {
        driver->Close(handle);
    }
    handle = kNoUsbHandle;
}

void DataCapture::Send(const void* bytes, std::size_t count) {
    std::size_t written = 0;
    driver->Write(handle, bytes, count, written);
}

std::size_t DataCapture::Receive(void* buffer, std::size_t count) {
    std::size_t received = 0;
    driver->Read(handle, buffer, count, received);
    // The clamp keeps a count larger than requested from pushing callers past their buffers, as
    // ReadSample uses the result as an offset.
    return std::min(received, count);
}

bool DataCapture::Ask(const char* command, char (&reply)[50]) {
    std::memset(reply, 0, sizeof reply);
    Send(command, std::strlen(command));
    // Only a full 50 bytes counts as an answer. Anything shorter leads to one Reset and one more
    // try; a ResetException from there passes through to the caller.
    if (Receive(reply, sizeof reply) == sizeof reply) return true;
    Reset();
    std::memset(reply, 0, sizeof reply);
    Send(command, std::strlen(command));
    return Receive(reply, sizeof reply) == sizeof reply;
}

std::pair<std::wstring, std::wstring> DataCapture::Identify() {
    char reply[kBannerLength] = {};
    if (!Ask("I\n", reply)) {
        Close();
        return {};
    }
    // The reply as a string ends at its first NUL, like the controller's own text.
    const std::string text(reply, strnlen(reply, sizeof reply));
    std::string fields[3];
    std::size_t start = 0;
    for (auto& field : fields) {
        // A comma at the very end still yields an empty last field; only a start beyond the text
        // stops the loop. For "AB,J4471X,CD" start goes 0, 3, 10 and then 13, one past the 12
        // characters.
        if (start > text.size()) break;
        const std::size_t comma = text.find(',', start);
        field = text.substr(start, std::min<std::size_t>(comma - start, 51));
        start = comma == std::string::npos ? text.size() + 1 : comma + 1;
    }
    if (fields[1].compare(0, 5, "J4471") != 0) {
        Close();
        return {};
    }
    return {Widen(fields[0]), Widen(fields[2])};
}

void DataCapture::Reset() {
    try {
        Close(true);
        const bool waited = Pause(100);
        // Reopened even when stopped: the device stays this link's, and the
        // owner keeps a usable link (the next reset drains and resynchronises).
        Open();
        if (!waited) throw StoppedException();
    } catch (const HardwareException&) {
        throw ResetException("Error reseting device", kSource, 327);
    }

    driver->SetTimeouts(handle, kShortTimeoutMs, kShortTimeoutMs);
    Send("Z", 1);
    char drain[kBannerLength];
    for (int reads = 0; reads < kMaxDrainReads && Receive(drain, sizeof drain) == sizeof drain; ++reads) {
    }
    driver->SetTimeouts(handle, kResyncReadTimeoutMs, kShortTimeoutMs);

    for (int attempt = 0; attempt < 3; ++attempt) {
        if (Resynchronise(attempt)) return;
    }
    Close();
    throw ResetException("Error reseting device", kSource, 329);
}

bool DataCapture::Resynchronise(int attempt) {
    static constexpr std::uint8_t kBlock[8] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, '\n'};
    const int blocks = attempt == 0 ? 1 : 33;
    for (int i = 0; i < blocks; ++i) Send(kBlock, sizeof kBlock);
    driver->Purge(handle, kUsbPurgeRx | kUsbPurgeTx);
    static constexpr std::uint8_t kWake = 0x81;
    Send(&kWake, 1);
    // The controller needs this long to come back with its greeting.
    if (!Pause(300)) throw StoppedException();
    std::size_t queued = 0;
    if (driver->GetQueueStatus(handle, queued) != kUsbOk) queued = 0;
    for (int polls = 0; queued < 6 && polls < 3; ++polls) {
        if (!Pause(100)) throw StoppedException();
        if (driver->GetQueueStatus(handle, queued) != kUsbOk) queued = 0;
    }
    char greeting[6];
    const std::size_t received = Receive(greeting, sizeof greeting);
    return received == 6 && std::memcmp(greeting, "hello\n", 6) == 0;
}

bool DataCapture::Pause(std::uint32_t ms) {
    if (stop == nullptr) {
        driver->SleepMs(serialNumber, ms);
        return true;
    }
    return driver->SleepUnlessStopped(serialNumber, ms, *stop);
}

void DataCapture::SetReadAhead(int commands) {
    // The upper bound also protects the stack buffers in SendReadCommands and DiscardReadAhead,
    // which are sized for kMaxReadAhead commands; the lower bound ensures ReadSample has a command
    // to send.
    readAhead = std::clamp(commands, 1, kMaxReadAhead);
}

void DataCapture::SendReadCommands(int count) {
    const std::size_t length = std::strlen(readCommand);
    char commands[kMaxReadAhead * (sizeof readCommand - 1)];
    for (int i = 0; i < count; ++i)
        std::memcpy(commands + static_cast<std::size_t>(i) * length, readCommand, length);
    Send(commands, static_cast<std::size_t>(count) * length);
    inFlight += count;
}

std::int32_t DataCapture::ReadSample(std::int64_t wanted) {
    // Topping up only once half the commands have been answered sends them in
    // a few larger writes (each write may cost a bus frame) while the
    // controller never runs out of work.
    if (inFlight * 2 <= readAhead) {
        const std::int64_t more =
            std::min<std::int64_t>(readAhead, std::max<std::int64_t>(wanted, 1)) - inFlight;
        if (more > 0) SendReadCommands(static_cast<int>(more));
    }
    const auto expected = static_cast<std::size_t>(hexDigits) + 1;
    char reply[8] = {};
    const std::size_t received = TakeReply(reply, expected);
    --inFlight;

    const PartCoding coding = Coding();
    const auto frame =
        received == expected && reply[hexDigits] == '\n' ? coding.ParseFrame(reply) : std::nullopt;
    if (!frame) {
        Close();
        throw ReadDataException("Error while reading data", kSource, 259);
    }
    return coding.Decode(*frame);
}

std::size_t DataCapture::TakeReply(char* reply, std::size_t expected) {
    // A single reply owed gains nothing from asking the queue first, and at a
    // read-ahead of 1 the exchange stays the one of one command at a time.
    if (buffered == 0 && inFlight > 1) ReadArrivedReplies(expected);
    if (buffered == 0) {
        std::size_t received = Receive(reply, expected);
        if (received < expected) received += Receive(reply + received, expected - received);
        return received;
    }
    const std::size_t taken = std::min(buffered, expected);
    std::memcpy(reply, arrived + nextByte, taken);
    nextByte += taken;
    buffered -= taken;
    // The read that stopped inside this reply was its first; like any reply
    // it gets one more for the bytes still missing.
    if (taken < expected) return taken + Receive(reply + taken, expected - taken);
    return taken;
}

void DataCapture::ReadArrivedReplies(std::size_t expected) {
    std::size_t queued = 0;
    if (driver->GetQueueStatus(handle, queued) != kUsbOk) return;
    // Only whole replies, and only those owed: a reply still coming in is
    // waited for on its own, and bytes past the last command sent are left
    // where one command at a time would leave them.
    const std::size_t replies = std::min(queued / expected, static_cast<std::size_t>(inFlight));
    if (replies == 0) return;
    nextByte = 0;
    buffered = Receive(arrived, replies * expected);
}

void DataCapture::DiscardReadAhead() {
    if (isOpen && inFlight > 0) {
        const std::size_t owed =
            static_cast<std::size_t>(inFlight) * (static_cast<std::size_t>(hexDigits) + 1) - buffered;
        if (owed > 0) {
            char replies[sizeof arrived];
            Receive(replies, owed);
        }
    }
    inFlight = 0;
    buffered = 0;
}

PartCoding DataCapture::Coding() const {
    PartCoding coding;
    coding.partCode = partCode;
    coding.resolutionBits = resolutionBits;
    coding.hexDigits = hexDigits;
    coding.codeMask = codeMask;
    coding.rightShift = rightShift;
    coding.signShift = signShift;
    coding.spanFactor = spanFactor;
    // This points into the object's own array, so the returned coding must not outlive this
    // DataCapture.
    coding.readCommand = readCommand;
    return coding;
}

}  // namespace tz4870
