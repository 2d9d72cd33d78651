/*
 * Lays out a small sysfs and /dev look-alike under the temporary directory, points a
 * SerialUsbDriver at it and lets DataCapture search it. Each row picks how the first port with the
 * matching vendor refuses to open and whether a simulator answers on a later one. The tree and any
 * hold on the busy port must be in place before DataCapture is constructed, because the search
 * runs in its constructor. Afterwards the test asks the driver why the port refused and counts the
 * bytes that reached the foreign ports.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "acquisition/DataCapture.h"
#include "acquisition/Exceptions.h"
#include "platform/usb/SerialUsbDriver.h"
#include "tests/tools/SimulatorProcess.h"

namespace tz4870 {

// The controller link's search over the serial backend on a fake device
// tree, with hx814-sim behind the controller's port: only the controller
// vendor's devices are ever sent a byte, and a port that refuses to open
// does not stop the search.
namespace {

namespace fs = std::filesystem;

// The far end of a port of another maker, which must never hear anything.
class Bystander {
  public:
    Bystander() {
        // O_NONBLOCK lets BytesHeard come back when nothing is waiting; a blocking read would hang
        // the test in the very case it hopes for.
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        ::grantpt(master);
        ::unlockpt(master);
        // ptsname returns a static buffer, so the name is copied before the fixture's second
        // Bystander overwrites it.
        path = ::ptsname(master);
    }
    ~Bystander() { ::close(master); }
    // Drains the terminal, so a second call counts only what arrived since the first. The loop
    // ends at the first read that yields nothing or fails.
    std::size_t BytesHeard() const {
        char buffer[256];
        std::size_t total = 0;
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
            total += static_cast<std::size_t>(n);
        return total;
    }

    int master = -1;
    std::string path;
};

enum class Refusal { Busy, NotATerminal, Gone };

struct SearchCase {
    const char* name;
    Refusal refusal;
    std::string controller;  // hx814-sim configuration; empty for none
    std::string part;        // found, or empty when the search must fail
    std::string reason;      // expected OpenFailure of the refusing port, {dev} for its path
};

class DeviceTreeSearch : public ::testing::TestWithParam<SearchCase> {
  protected:
    // The process id keeps test processes running side by side out of each other's trees.
    fs::path scratch = fs::temp_directory_path() / ("tz4870-tree-" + std::to_string(::getpid()));
    Bystander other;
    Bystander holder;

    void SetUp() override { fs::create_directories(scratch / "dev"); }
    void TearDown() override { fs::remove_all(scratch); }

    // The USB attributes sit two levels above the port's own directory: for ttyUSB0 they are in
    // usb-ttyUSB0, above ttyUSB0:1.0/ttyUSB0.
    void AddUsbTty(const std::string& name, const std::string& vendor, const std::string& serial,
                   const std::string& node) {
        const fs::path port = scratch / "sys" / "devices" / ("usb-" + name) / (name + ":1.0") / name;
        fs::create_directories(port);
        std::ofstream(port.parent_path().parent_path() / "idVendor") << vendor << "\n";
        std::ofstream(port.parent_path().parent_path() / "serial") << serial << "\n";
        std::ofstream(port.parent_path().parent_path() / "product") << "USB serial " << name << "\n";
        fs::create_directories(scratch / "sys" / "class" / "tty" / name);
        fs::create_directory_symlink(port, scratch / "sys" / "class" / "tty" / name / "device");
        // A symlink may dangle, which is how the Gone rows get a listed port whose node does not
        // exist.
        fs::create_symlink(node, scratch / "dev" / name);
    }
};

TEST_P(DeviceTreeSearch, ProbesOnlyTheVendorsDevicesAndPassesOverRefusals) {
    const SearchCase& c = GetParam();
    std::unique_ptr<SimulatorProcess> sim;
    if (!c.controller.empty()) sim = std::make_unique<SimulatorProcess>(c.controller);
    const std::string refusing = c.refusal == Refusal::Busy           ? holder.path
                                 : c.refusal == Refusal::NotATerminal ? std::string("/dev/null")
                                                                      : (scratch / "unplugged").string();
    // Sorted before the controller's port, so the search meets them first.
    AddUsbTty("ttyACM0", "2e8a", "E6609C", other.path);
    AddUsbTty("ttyUSB0", "0403", "HX00001", refusing);
    AddUsbTty("ttyUSB1", "10c4", "0001", other.path);
    if (sim) AddUsbTty("ttyUSB2", "0403", "HX00002", sim->path);

    // A second driver over the same tree plays the other holder; it has to open HX00001 before the
    // search begins and keeps it until the end.
    SerialUsbDriver holding("", SerialUsbDriver::kPowerOnBaud, (scratch / "sys").string(),
                            (scratch / "dev").string());
    UsbHandle held = kNoUsbHandle;
    if (c.refusal == Refusal::Busy) {
        std::uint32_t count = 0;
        holding.CountDevices(count);
        ASSERT_EQ(holding.OpenBySerialNumber("HX00001", held), kUsbOk);
    }

    // Shared with DataCapture, so the driver can still be asked for OpenFailure once the capture
    // is gone or its constructor has thrown.
    auto driver = std::make_shared<SerialUsbDriver>("", SerialUsbDriver::kPowerOnBaud,
                                                    (scratch / "sys").string(), (scratch / "dev").string());
    std::string reason = c.reason;
    // Each row's reason must contain {dev}, as replace throws when find returns npos. The path
    // filled in is the link in the tree, not its target such as /dev/null.
    reason.replace(reason.find("{dev}"), 5, (scratch / "dev" / "ttyUSB0").string());
    if (!c.part.empty()) {
        DataCapture capture(driver);
        EXPECT_EQ(capture.SerialNumber(), "HX00002");
        EXPECT_EQ(capture.GetPartName(), std::wstring(c.part.begin(), c.part.end()));
    } else {
        try {
            DataCapture capture(driver);
            ADD_FAILURE() << "found a controller";
        } catch (const OpenDeviceException& error) {
            EXPECT_EQ(error.LineNumber(), 237);
            EXPECT_STREQ(error.what(), "Error opening device");
        }
    }
    // Checked on both branches: the refusal stays on record even when the search went on to find a
    // controller.
    EXPECT_EQ(driver->OpenFailure("HX00001"), reason);
    // One terminal stands behind both ttyACM0 and ttyUSB1, so a single zero covers both.
    EXPECT_EQ(other.BytesHeard(), 0u);
    if (held != kNoUsbHandle) holding.Close(held);
}

// The names become part of the test names, so they must be unique and purely alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Trees, DeviceTreeSearch,
    ::testing::Values(
        SearchCase{"BusyThenController", Refusal::Busy, "part=TZ48036C-1", "TZ48036C-1",
                   "device busy on {dev}: held by this program"},
        SearchCase{"NotATerminalThenController", Refusal::NotATerminal, "part=TZ48014C-1", "TZ48014C-1",
                   "not a serial port: {dev}"},
        SearchCase{"GoneThenController", Refusal::Gone, "1", "TZ48010C-2", "no device on {dev}: unplugged?"},
        SearchCase{"BusyAndNothingElse", Refusal::Busy, "", "", "device busy on {dev}: held by this program"},
        SearchCase{"BusyAndAnotherBanner", Refusal::Busy, "fault=banner", "",
                   "device busy on {dev}: held by this program"}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace tz4870
