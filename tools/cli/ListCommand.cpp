#include <ostream>

#include "acquisition/DataCapture.h"
#include "acquisition/Exceptions.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliDriver.h"

namespace tz4870 {

namespace {

// Shows the controller link one listed device only, so that each device is
// asked exactly as the link's own search would ask it.
class OneDeviceDriver : public UsbDriver {
  public:
    OneDeviceDriver(std::shared_ptr<UsbDriver> inner, std::uint32_t index)
        : inner(std::move(inner)), index(index) {}

    int CountDevices(std::uint32_t& count) override {
        count = 1;
        return kUsbOk;
    }
    int GetDescription(std::uint32_t, std::string& description) override {
        return inner->GetDescription(index, description);
    }
    int GetSerialNumber(std::uint32_t, std::string& serialNumber) override {
        return inner->GetSerialNumber(index, serialNumber);
    }
    int OpenBySerialNumber(const std::string& serialNumber, UsbHandle& handle) override {
        return inner->OpenBySerialNumber(serialNumber, handle);
    }
    int Purge(UsbHandle handle, unsigned mask) override { return inner->Purge(handle, mask); }
    int SetTimeouts(UsbHandle handle, std::uint32_t readMs, std::uint32_t writeMs) override {
        return inner->SetTimeouts(handle, readMs, writeMs);
    }
    int SetChars(UsbHandle handle, char eventChar, bool eventEnabled, char errorChar,
                 bool errorEnabled) override {
        return inner->SetChars(handle, eventChar, eventEnabled, errorChar, errorEnabled);
    }
    int Write(UsbHandle handle, const void* data, std::size_t count, std::size_t& written) override {
        return inner->Write(handle, data, count, written);
    }
    int Read(UsbHandle handle, void* buffer, std::size_t count, std::size_t& received) override {
        return inner->Read(handle, buffer, count, received);
    }
    int GetQueueStatus(UsbHandle handle, std::size_t& receiveQueue) override {
        return inner->GetQueueStatus(handle, receiveQueue);
    }
    int Close(UsbHandle handle) override { return inner->Close(handle); }
    void SleepMs(std::uint32_t ms) override { inner->SleepMs(ms); }

  private:
    std::shared_ptr<UsbDriver> inner;
    std::uint32_t index;
};

std::string Narrow(const std::wstring& wide) {
    std::string text;
    for (const wchar_t c : wide) text.push_back(static_cast<char>(c));
    return text;
}

std::string WhatAnswers(const std::shared_ptr<UsbDriver>& driver, std::uint32_t index) {
    try {
        const DataCapture capture(std::make_shared<OneDeviceDriver>(driver, index));
        return "controller with " + Printable(Narrow(capture.GetPartName()));
    } catch (const NoDaughterBoardException&) {
        return "controller without a supported board";
    } catch (const OpenDeviceException&) {
        return "cannot be opened";
    } catch (const HardwareException&) {
        // Silent (the resynchronisation found nobody) or another banner.
        return "no controller";
    }
}

int List(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (!args.empty()) {
        err << "tz4870-cli list: unexpected argument '" << args[0] << "'\n";
        return kExitUsage;
    }
    const auto driver = MakeCliDriver(err);
    if (!driver) return kExitUsage;
    std::uint32_t count = 0;
    if (driver->CountDevices(count) != kUsbOk || count == 0) {
        err << "No device detected\n";
        return 3;
    }
    for (std::uint32_t index = 0; index < count; ++index) {
        std::string serial;
        std::string description;
        if (driver->GetSerialNumber(index, serial) != kUsbOk) serial = "?";
        if (driver->GetDescription(index, description) != kUsbOk) description = "?";
        out << Printable(serial) << '\t' << Printable(description) << '\t' << WhatAnswers(driver, index)
            << '\n';
        out.flush();
    }
    return kExitOk;
}

const CliRegistration registration({
    "list",
    "list the devices and what answers on each",
    "usage: tz4870-cli list\n\n"
    "Prints one tab-separated line per device the driver lists: its serial number,\n"
    "its description, and what answers there: 'controller with PART', 'controller\n"
    "without a supported board', 'no controller' or 'cannot be opened'.\n"
    "A device where nothing answers takes about three seconds to give up on.\n\n"
    "Exit status: 0 listed; 2 usage; 3 no device at all.\n",
    List,
});

}  // namespace

}  // namespace tz4870
