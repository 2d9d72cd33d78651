#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/usb/UsbDriver.h"

namespace tz4870 {

struct PartCoding;

// The program's only path to the controller: finds an HX814 among the devices
// the driver lists, identifies the demo board behind it, and reads and
// decodes one conversion result at a time. Constructing one leaves its device
// open; a failing Identify, Reset or ReadSample leaves it closed, and the
// owner then builds a new one. Used by one thread at a time; no lock.
class DataCapture {
  public:
    // Searches the driver's devices. Raises NoControllerException,
    // NoDaughterBoardException, OpenDeviceException or ResetException.
    explicit DataCapture(std::shared_ptr<UsbDriver> driver);
    ~DataCapture();

    DataCapture(const DataCapture&) = delete;
    DataCapture& operator=(const DataCapture&) = delete;

    // Opens the device named by serialNumber. Raises OpenDeviceException.
    void Open();
    // Part name and board name, both empty on failure (device then closed).
    // Raises ResetException from the reset after a short reply.
    std::pair<std::wstring, std::wstring> Identify();
    // Reopens and resynchronises the controller. Raises ResetException.
    void Reset();
    // One decoded code. Raises ReadDataException.
    std::int32_t ReadSample();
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
    void Close();
    void Send(const void* bytes, std::size_t count);
    std::size_t Receive(void* buffer, std::size_t count);
    // Sends a command that expects 50 bytes, with one reset and retry.
    bool Ask(const char* command, char (&reply)[50]);
    bool Resynchronise(int attempt);
    PartCoding Coding() const;

    std::shared_ptr<UsbDriver> driver;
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
};

}  // namespace tz4870
