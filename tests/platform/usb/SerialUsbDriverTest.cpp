/*
 * Runs SerialUsbDriver through listing, opening, locking, reading and writing without hardware. A
 * pseudo-terminal stands for the port, and a sys and dev tree in a scratch folder stands for what
 * the kernel shows of USB devices. The driver takes both folders in its constructor, so a test
 * builds the tree first and then asks for a listing; ports can also come from a colon-separated
 * list of paths, which is how the transfer tests reach the pseudo-terminal. Ports are opened by
 * serial number, and the tests take a listing before they open one. Two driver objects on one path
 * play two rivals for the same port.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/hotplug/SerialListingMonitor.h"
#include "platform/usb/PollingUsbDriver.h"
#include "platform/usb/SelectedDeviceUsbDriver.h"
#include "platform/usb/SerialUsbDriver.h"

namespace tz4870 {

// The serial backend against pseudo-terminals whose far end the test plays.
namespace {

namespace fs = std::filesystem;

// Owns the master side of a pseudo-terminal; the driver under test opens the other side by its
// path.
class Pty {
  public:
    Pty() {
        // O_NOCTTY keeps the new terminal from becoming the test program's controlling terminal.
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master, 0);
        ::grantpt(master);
        ::unlockpt(master);
        // ptsname returns a buffer that its next call may overwrite; copying it into a string lets
        // a test hold two terminals at once.
        path = ::ptsname(master);
    }
    ~Pty() { Hangup(); }
    // Closing the master is what the driver sees as the far end going away. The -1 keeps the
    // destructor from closing the same number again, which by then might belong to another file.
    void Hangup() {
        if (master >= 0) ::close(master);
        master = -1;
    }
    void Send(const std::string& bytes) const {
        EXPECT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Takes up to 256 bytes that are waiting, and returns an empty string rather than blocking
    // when there are none.
    std::string Received() const {
        char buffer[256];
        ::fcntl(master, F_SETFL, O_NONBLOCK);
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    }

    int master = -1;
    std::string path;
};

struct UsbTty {
    std::string name;
    std::string vendor;
    std::string serial;
    std::string product;
    int interfaces = 1;
    int interface = 0;
    std::string node;  // what /dev/<name> points to; empty for none
};

class SerialUsbDriverTest : public ::testing::Test {
  protected:
    Pty pty;
    // Named by process only, so tests of one run share the path; each one removes the folder
    // before the next begins.
    fs::path scratch = fs::temp_directory_path() / ("tz4870-serial-" + std::to_string(::getpid()));

    void SetUp() override {
        fs::create_directories(scratch / "sys" / "class" / "tty");
        fs::create_directories(scratch / "dev");
    }
    void TearDown() override { fs::remove_all(scratch); }

    // A USB serial port as the kernel shows it: the tty below its interface,
    // the interface below the USB device with the ids and the strings. Ports
    // of one device share the device's folder.
    void AddUsbTty(const UsbTty& tty) {
        // The folder name is made of serial number and vendor, so two ports that agree in both
        // land on one device, as the two ports of a dual chip should.
        const fs::path device = scratch / "sys" / "devices" / "usb1" / ("1-" + tty.serial + tty.vendor);
        const fs::path interface = device / ("1-1:1." + std::to_string(tty.interface));
        fs::create_directories(interface / tty.name);
        std::ofstream(device / "idVendor") << tty.vendor << "\n";
        // A device without a serial number gets no file at all, not an empty one.
        if (!tty.serial.empty()) std::ofstream(device / "serial") << tty.serial << "\n";
        std::ofstream(device / "product") << tty.product << "\n";
        // This count is padded with a blank and the interface number below with a zero, so the
        // driver has to read numbers past either.
        std::ofstream(device / "bNumInterfaces") << " " << tty.interfaces << "\n";
        std::ofstream(interface / "bInterfaceNumber") << "0" << tty.interface << "\n";
        AddTty(tty.name, interface / tty.name, tty.node);
    }
    void AddTty(const std::string& name, const fs::path& device, const std::string& node) {
        fs::create_directories(device);
        fs::create_directories(scratch / "sys" / "class" / "tty" / name);
        // The driver starts from the class folder; this link takes it to the device's place in the
        // tree, from where the USB details lie in the folders above.
        fs::create_directory_symlink(device, scratch / "sys" / "class" / "tty" / name / "device");
        // With a node, the dev entry leads to a real terminal that can be opened. Without one
        // there is no dev entry, and the port can still be listed.
        if (!node.empty()) fs::create_symlink(node, scratch / "dev" / name);
    }
    std::string Dev(const std::string& name) const { return (scratch / "dev" / name).string(); }

    SerialUsbDriver DriverFor(const std::string& ports, std::uint32_t baud = SerialUsbDriver::kPowerOnBaud) {
        return SerialUsbDriver(ports, baud, (scratch / "sys").string(), (scratch / "dev").string());
    }

    UsbHandle OpenFirst(SerialUsbDriver& driver) {
        std::uint32_t count = 0;
        // Takes the listing that index 0 and the serial number below refer to.
        driver.CountDevices(count);
        std::string serial;
        EXPECT_EQ(driver.GetSerialNumber(0, serial), kUsbOk);
        UsbHandle handle = kNoUsbHandle;
        EXPECT_EQ(driver.OpenBySerialNumber(serial, handle), kUsbOk);
        return handle;
    }
};

TEST_F(SerialUsbDriverTest, PortsFromTheListGetPositionalSerialNumbers) {
    Pty other;
    // Empty entries do not count, missing ports do, and a repeated path is dropped. The first
    // terminal is thus PORT1 and the second PORT3, since /no/such/port holds place 2. A port's
    // name so stays the same when an earlier one is unplugged.
    auto driver = DriverFor(":" + pty.path + ":/no/such/port:" + other.path + ":" + pty.path + ":/dev/null");
    const auto ports = driver.ListPorts();
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[0].serialNumber, "PORT1");
    EXPECT_EQ(ports[0].description, pty.path);
    EXPECT_EQ(ports[1].serialNumber, "PORT3");
    EXPECT_EQ(ports[1].path, other.path);
    EXPECT_EQ(ports[2].path, "/dev/null");
    UsbHandle handle = kNoUsbHandle;
    std::uint32_t count = 0;
    driver.CountDevices(count);
    // /dev/null exists and is therefore listed; only opening it shows that it is no terminal.
    EXPECT_EQ(driver.OpenBySerialNumber(ports[2].serialNumber, handle), kUsbDeviceNotOpened);
    EXPECT_EQ(driver.OpenFailure(ports[2].serialNumber), "not a serial port: /dev/null");
    // An unknown serial number is reported as not found, unlike a listed port that would not open.
    EXPECT_EQ(driver.OpenBySerialNumber("PORT9", handle), kUsbDeviceNotFound);
}

std::uint32_t Count(SerialUsbDriver& driver) {
    std::uint32_t count = 0;
    EXPECT_EQ(driver.CountDevices(count), kUsbOk);
    return count;
}

// The idle window searches every 15 ms; reading /sys each time would cost
// more than the rest of the idle window. A kept listing is read again on a
// device event, or once it has grown old.
TEST_F(SerialUsbDriverTest, AKeptListingIsReadAgainOnAChangeOrWhenOld) {
    auto driver = DriverFor("");
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    // The clock reads the local variable by reference, so the test moves time on by adding to it,
    // without waiting.
    driver.KeepListing(std::chrono::seconds(2), [&] { return now; });
    AddUsbTty({"ttyUSB0", "0403", "HX000042", "HX814 USB-SPI", 1, 0, ""});
    EXPECT_EQ(Count(driver), 1u);

    AddUsbTty({"ttyUSB1", "0403", "HX000043", "HX814 USB-SPI", 1, 0, ""});
    // One millisecond short of the two seconds allowed.
    now += std::chrono::milliseconds(1999);
    EXPECT_EQ(Count(driver), 1u) << "kept";
    driver.ListingChanged();
    EXPECT_EQ(Count(driver), 2u) << "read again after an event";

    AddUsbTty({"ttyUSB2", "0403", "HX000044", "HX814 USB-SPI", 1, 0, ""});
    // The age counts from the last reading, not the first: 3998 ms have passed since the first
    // listing, but just 1999 since the event made the driver read again. One millisecond more
    // reaches 2000, and the listing is renewed.
    now += std::chrono::milliseconds(1999);
    EXPECT_EQ(Count(driver), 2u) << "kept";
    now += std::chrono::milliseconds(1);
    EXPECT_EQ(Count(driver), 3u) << "read again once old";

    // Without KeepListing every search reads the devices.
    auto reading = DriverFor("");
    EXPECT_EQ(Count(reading), 3u);
    // Removing the class entry is enough to unlist the port, although its device folder remains.
    fs::remove_all(scratch / "sys" / "class" / "tty" / "ttyUSB2");
    EXPECT_EQ(Count(reading), 2u);
}

// The search an arrival sets off must see the new device: the listing is
// marked out of date before the listener hears of the event.
TEST_F(SerialUsbDriverTest, TheListingMonitorMarksTheListingBeforePassingAnEventOn) {
    // Keeps the listener in a variable of the test instead of in itself, so that the test can
    // raise events after handing the monitor over.
    class Scripted : public DeviceMonitor {
      public:
        explicit Scripted(Listener& listener) : listener(listener) {}
        void Start(Listener started) override { listener = std::move(started); }
        void Stop() override { listener = nullptr; }

      private:
        Listener& listener;
    };
    auto driver = std::make_shared<SerialUsbDriver>("", SerialUsbDriver::kPowerOnBaud,
                                                    (scratch / "sys").string(), (scratch / "dev").string());
    // Declared before the monitor, which refers to it through Scripted, so that it outlives it.
    DeviceMonitor::Listener system;
    SerialListingMonitor monitor(std::make_unique<Scripted>(system), driver);
    std::vector<std::uint32_t> countsHeard;
    // Counts from inside the event. If the event were passed on before the listing was marked, the
    // arrival would still count 0 and the removal 1.
    monitor.Start([&](DeviceEvent) { countsHeard.push_back(Count(*driver)); });
    EXPECT_EQ(Count(*driver), 0u);

    AddUsbTty({"ttyUSB0", "0403", "HX000042", "HX814 USB-SPI", 1, 0, ""});
    EXPECT_EQ(Count(*driver), 0u) << "the listing is kept once a monitor watches";
    system(DeviceEvent::Arrival);
    fs::remove_all(scratch / "sys" / "class" / "tty" / "ttyUSB0");
    system(DeviceEvent::RemoveComplete);
    EXPECT_EQ(countsHeard, (std::vector<std::uint32_t>{1, 0}));
    monitor.Stop();
    // Stopping the outer monitor has to stop the inner one too, which clears the variable.
    EXPECT_FALSE(system);
}

// With TZ4870_DEVICE set the window watches the backend through the
// selecting decorator (and the search's polling over that); the serial
// backend must still keep its listing rather than read /sys on every tick.
TEST_F(SerialUsbDriverTest, TheMonitorKeepsTheListingUnderTheDecorators) {
    auto serial = std::make_shared<SerialUsbDriver>("", SerialUsbDriver::kPowerOnBaud,
                                                    (scratch / "sys").string(), (scratch / "dev").string());
    auto selected = std::make_shared<SelectedDeviceUsbDriver>(serial, "HX000043");
    // The monitor is never started here: making it is enough for the serial backend, two
    // decorators down, to keep its listing.
    const auto monitor = MakeDeviceMonitor(std::make_shared<PollingUsbDriver>(selected));
    AddUsbTty({"ttyUSB0", "0403", "HX000042", "HX814 USB-SPI", 1, 0, ""});
    std::uint32_t count = 9;
    ASSERT_EQ(selected->CountDevices(count), kUsbOk);
    // The one port present belongs to another serial number, so the selection hides it, but the
    // backend has now taken the listing it will keep.
    EXPECT_EQ(count, 0u);

    AddUsbTty({"ttyUSB1", "0403", "HX000043", "HX814 USB-SPI", 1, 0, ""});
    ASSERT_EQ(selected->CountDevices(count), kUsbOk);
    EXPECT_EQ(count, 0u) << "kept";
    serial->ListingChanged();
    ASSERT_EQ(selected->CountDevices(count), kUsbOk);
    EXPECT_EQ(count, 1u) << "read again after an event";
}

// Only the controller's kind of USB device is listed, each under its USB
// serial number and product string; a chip with two ports lists both, as
// SERIAL + A and B.
TEST_F(SerialUsbDriverTest, ListsOnlyTheControllerVendorsUsbDevices) {
    // Of these nine entries, the five with vendor 0403 are to be listed; the two others on USB and
    // the two that are not below a USB device are left out. With the port named in the list that
    // makes six.
    AddUsbTty({"ttyACM0", "2e8a", "E66038B7", "Microcontroller board", 1, 0, ""});
    AddUsbTty({"ttyUSB0", "0403", "HX000042", "HX814 USB-SPI", 1, 0, ""});
    AddUsbTty({"ttyUSB1", "1a86", "0001", "Other USB serial", 1, 0, ""});
    AddUsbTty({"ttyUSB2", "0403", "HX0007", "Dual port", 2, 0, ""});
    AddUsbTty({"ttyUSB3", "0403", "HX0007", "Dual port", 2, 1, ""});
    AddUsbTty({"ttyUSB4", "0403", "", "No serial", 1, 0, ""});
    AddUsbTty({"ttyUSB5", "0403", "A-SERIAL-NUMBER-TOO-LONG", "Long serial", 1, 0, ""});
    AddTty("ttyS0", scratch / "sys" / "devices" / "platform" / "serial8250" / "ttyS0", "");
    AddTty("console", scratch / "sys" / "devices" / "virtual" / "console", "");

    auto driver = DriverFor(pty.path);
    const auto ports = driver.ListPorts();
    std::vector<std::string> listed;
    for (const auto& port : ports)
        listed.push_back(port.path + " " + port.serialNumber + " " + port.description);
    // Ends the test on a wrong count, since the lines below index up to 5.
    ASSERT_EQ(listed.size(), 6u) << ::testing::PrintToString(listed);
    EXPECT_EQ(listed[0], Dev("ttyUSB0") + " HX000042 HX814 USB-SPI");
    // Both ports carry the serial number HX0007; the device's interface count of 2 calls for a
    // letter, and interface 0 gives A, 1 gives B.
    EXPECT_EQ(listed[1], Dev("ttyUSB2") + " HX0007A Dual port");
    EXPECT_EQ(listed[2], Dev("ttyUSB3") + " HX0007B Dual port");
    // One device has no serial number and the other has one of 24 characters. Both get a made-up
    // one of 11 characters starting with U, which must differ between the two and stay the same
    // from one listing to the next.
    for (const int i : {3, 4}) {
        EXPECT_EQ(ports[i].path, Dev(i == 3 ? "ttyUSB4" : "ttyUSB5"));
        EXPECT_EQ(ports[i].serialNumber.size(), 11u);
        EXPECT_EQ(ports[i].serialNumber[0], 'U');
    }
    EXPECT_NE(ports[3].serialNumber, ports[4].serialNumber);
    EXPECT_EQ(ports[4].serialNumber, driver.ListPorts()[4].serialNumber) << "stable between listings";
    // The number counts places in the port list alone, so the five USB ports ahead do not shift
    // it.
    EXPECT_EQ(listed[5], pty.path + " PORT1 " + pty.path);
}

// A port named in TZ4870_PORTS that is also a listed USB device is listed once.
TEST_F(SerialUsbDriverTest, APortNamedTwiceIsListedOnce) {
    // The dev entry is a link to the terminal that the list names directly, so the two paths
    // differ as text and agree only once the link is followed. The USB entry is the one kept, with
    // its real serial number.
    AddUsbTty({"ttyUSB0", "0403", "HX000042", "HX814 USB-SPI", 1, 0, pty.path});
    auto driver = DriverFor(pty.path);
    const auto ports = driver.ListPorts();
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].serialNumber, "HX000042");
}

// Pairs a rate in numbers with the termios constant the line should then hold.
struct LineCase {
    std::uint32_t baud;
    speed_t speed;
};

// Adds the parameter to the fixture, so the test below runs once for each rate.
class SerialLineSettings : public SerialUsbDriverTest, public ::testing::WithParamInterface<LineCase> {};

// The line as the controller's chip leaves power-on (or as TZ4870_BAUD asks):
// 8 data bits, no parity, one stop bit, no flow control of either kind, raw.
TEST_P(SerialLineSettings, AreEightNOneRawWithoutFlowControl) {
    termios before{};
    ASSERT_EQ(::tcgetattr(pty.master, &before), 0);
    // The line first gets the opposite of what is expected, and a rate that none of the cases
    // uses, so a setting the driver leaves alone shows up below.
    before.c_cflag |= CSTOPB | CRTSCTS | PARENB;
    before.c_iflag |= IXON | IXOFF | ICRNL;
    before.c_lflag |= ICANON | ECHO;
    ::cfsetospeed(&before, B38400);
    ASSERT_EQ(::tcsetattr(pty.master, TCSANOW, &before), 0);

    auto driver = DriverFor(pty.path, GetParam().baud);
    const UsbHandle handle = OpenFirst(driver);
    termios line{};
    // On Linux, asking the master side gives the settings of the terminal the driver has open, so
    // the test needs no second open of the port.
    ASSERT_EQ(::tcgetattr(pty.master, &line), 0);
    EXPECT_EQ(::cfgetospeed(&line), GetParam().speed);
    EXPECT_EQ(::cfgetispeed(&line), GetParam().speed);
    // The character size is a field of several bits, so the whole field is compared instead of
    // testing for one flag.
    EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(line.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(line.c_iflag & (IXON | IXOFF | IXANY | ICRNL | ISTRIP), 0u);
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(line.c_oflag & OPOST, 0u);
    driver.Close(handle);
}

INSTANTIATE_TEST_SUITE_P(Rates, SerialLineSettings,
                         ::testing::Values(LineCase{SerialUsbDriver::kPowerOnBaud, B9600},
                                           LineCase{115200, B115200}, LineCase{3000000, B3000000}));

TEST(SerialUsbDriverBaud, OnlyRatesTheTerminalCanSetAreSupported) {
    for (const std::uint32_t baud : {1200u, 9600u, 115200u, 921600u, 3000000u}) {
        EXPECT_TRUE(SerialUsbDriver::IsSupportedBaud(baud)) << baud;
    }
    // A rate has to match exactly: 9601 is not rounded to 9600. Zero matters most here, as B0 in
    // termios means hanging up the line.
    for (const std::uint32_t baud : {0u, 9601u, 100000u, 4000000u}) {
        EXPECT_FALSE(SerialUsbDriver::IsSupportedBaud(baud)) << baud;
    }
}

// A controller in use by one program is refused to every other, root
// included, and is free again once closed.
TEST_F(SerialUsbDriverTest, AnOpenPortIsBusyForAnyOtherOpen) {
    auto first = DriverFor(pty.path);
    auto second = DriverFor(pty.path);
    const UsbHandle handle = OpenFirst(first);
    std::uint32_t count = 0;
    second.CountDevices(count);
    UsbHandle refused = kNoUsbHandle;
    EXPECT_EQ(second.OpenBySerialNumber("PORT1", refused), kUsbDeviceNotOpened);
    // Both drivers live in one process, so the holder is named as this program.
    EXPECT_EQ(second.OpenFailure("PORT1"), "device busy on " + pty.path + ": held by this program");
    first.Close(handle);
    EXPECT_EQ(second.OpenBySerialNumber("PORT1", refused), kUsbOk);
    // A successful open clears the text of the earlier failure.
    EXPECT_EQ(second.OpenFailure("PORT1"), "");
    second.Close(refused);
}

// The reset closes the line and opens it again: the port's lock stays with
// the program in between, and only a plain close lets it go.
TEST_F(SerialUsbDriverTest, ThePortStaysLockedAcrossACloseToReopen) {
    auto first = DriverFor(pty.path);
    auto second = DriverFor(pty.path);
    UsbHandle handle = OpenFirst(first);
    std::uint32_t count = 0;
    second.CountDevices(count);
    ASSERT_EQ(first.CloseToReopen(handle), kUsbOk);
    UsbHandle refused = kNoUsbHandle;
    // The line is closed at this moment, yet the rival is turned away just as if it were open.
    EXPECT_EQ(second.OpenBySerialNumber("PORT1", refused), kUsbDeviceNotOpened);
    EXPECT_EQ(second.OpenFailure("PORT1"), "device busy on " + pty.path + ": held by this program");
    // The holder gets its own port back without a new listing, and from here on the lock is an
    // ordinary one again.
    ASSERT_EQ(first.OpenBySerialNumber("PORT1", handle), kUsbOk);
    EXPECT_EQ(second.OpenBySerialNumber("PORT1", refused), kUsbDeviceNotOpened);
    first.Close(handle);
    EXPECT_EQ(second.OpenBySerialNumber("PORT1", refused), kUsbOk);
    second.Close(refused);
}

// Sessions of one process share the backend: each thread opens, uses and
// closes its own port while the others do the same and list the devices.
TEST_F(SerialUsbDriverTest, SeveralThreadsUseTheirOwnPortsAtOnce) {
    Pty second;
    auto driver = DriverFor(pty.path + ":" + second.path);
    std::uint32_t count = 0;
    ASSERT_EQ(driver.CountDevices(count), kUsbOk);
    ASSERT_EQ(count, 2u);
    const auto use = [&driver](const std::string& serial) {
        for (int round = 0; round < 100; ++round) {
            UsbHandle handle = kNoUsbHandle;
            // In a lambda a failed ASSERT leaves the lambda only, so the other thread and the join
            // still run.
            ASSERT_EQ(driver.OpenBySerialNumber(serial, handle), kUsbOk) << driver.OpenFailure(serial);
            std::size_t written = 0;
            EXPECT_EQ(driver.SetTimeouts(handle, 50, 50), kUsbOk);
            EXPECT_EQ(driver.Write(handle, "Z", 1, written), kUsbOk);
            std::size_t queued = 0;
            EXPECT_EQ(driver.GetQueueStatus(handle, queued), kUsbOk);
            // Even rounds keep the lock and odd ones let it go, so an open is tried after either
            // kind of close. The last round is 99, an odd one, so both ports end up unlocked.
            EXPECT_EQ(round % 2 == 0 ? driver.CloseToReopen(handle) : driver.Close(handle), kUsbOk);
            std::uint32_t listed = 0;
            // The count is not checked; the point is that listing goes on while the other thread
            // opens and closes.
            driver.CountDevices(listed);
        }
    };
    std::thread other([&] { use("PORT2"); });
    use("PORT1");
    // The second terminal is read only after its thread is done writing.
    other.join();
    EXPECT_NE(second.Received().find('Z'), std::string::npos);
}

// Run without root's privileges, in a child process, what a user without
// access to the port meets; and that a port this program closed opens again
// while the far end still holds the terminal (the exclusive flag outlives
// the open that set it).
TEST_F(SerialUsbDriverTest, AsAnOrdinaryUserOpenFailuresNameThePortAndTheRemedy) {
    AddUsbTty({"ttyUSB0", "0403", "HX000042", "HX814 USB-SPI", 1, 0, pty.path});
    AddUsbTty({"ttyUSB1", "0403", "HX000043", "HX814 USB-SPI", 1, 0, (scratch / "locked").string()});
    // A plain file without permissions, not a terminal: the refusal must come from the open
    // itself, before any check of what kind of file it is.
    std::ofstream(scratch / "locked") << "";
    fs::permissions(scratch / "locked", fs::perms::none);
    // Run as root, the test gives the terminal to the user the child turns into; otherwise the
    // child could not open it either.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(pty.path.c_str(), 65534, 65534), 0);
    }
    // The exit code tells which step failed: 2 for giving up root, 3 for the wrong status on the
    // locked port, 4 or 5 for the first or second open of the good one. _Exit skips destructors
    // and exit handlers, so cleaning up the scratch folder is left to the parent.
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && ::setuid(65534) != 0) std::_Exit(2);
            auto driver = DriverFor("");
            std::uint32_t count = 0;
            driver.CountDevices(count);
            UsbHandle handle = kNoUsbHandle;
            if (driver.OpenBySerialNumber("HX000043", handle) != kUsbDeviceNotOpened) std::_Exit(3);
            std::fprintf(stderr, "%s\n", driver.OpenFailure("HX000043").c_str());
            for (int open = 0; open < 2; ++open) {
                // The parent still holds the master side, so the terminal lives on between the two
                // opens and the second one meets whatever flag the first left behind.
                if (driver.OpenBySerialNumber("HX000042", handle) != kUsbOk) std::_Exit(4 + open);
                driver.Close(handle);
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "permission denied on " + Dev("ttyUSB1") +
            ": add your user to the dialout group or install the udev rule");
}

TEST_F(SerialUsbDriverTest, ReadReturnsAtTheCountOrAtTheTimeOut) {
    auto driver = DriverFor(pty.path);
    const UsbHandle handle = OpenFirst(driver);
    // The first number limits reads and the second writes, both in milliseconds.
    driver.SetTimeouts(handle, 200, 50);
    std::size_t written = 0;
    EXPECT_EQ(driver.Write(handle, "xRRXZ", 5, written), kUsbOk);
    EXPECT_EQ(pty.Received(), "xRRXZ");

    // The reply comes in two pieces, and the read of 5 has to join them into "7FF8\n". The 4 bytes
    // of "rest" must stay queued for the next read.
    pty.Send("7F");
    pty.Send("F8\nrest");
    char buffer[16];
    std::size_t received = 0;
    EXPECT_EQ(driver.Read(handle, buffer, 5, received), kUsbOk);
    EXPECT_EQ(std::string(buffer, received), "7FF8\n");

    std::size_t queued = 0;
    EXPECT_EQ(driver.GetQueueStatus(handle, queued), kUsbOk);
    EXPECT_EQ(queued, 4u);
    // Asks for 10 bytes where 4 are waiting: the read ends at the 200 ms limit with kUsbOk and a
    // short count, so callers must look at the count to notice a time-out.
    EXPECT_EQ(driver.Read(handle, buffer, 10, received), kUsbOk);
    EXPECT_EQ(std::string(buffer, received), "rest");

    // The short sleep that follows lets the bytes reach the driver's side, so that the purge has
    // something to drop.
    pty.Send("stale");
    ::usleep(20000);
    EXPECT_EQ(driver.Purge(handle, kUsbPurgeRx | kUsbPurgeTx), kUsbOk);
    EXPECT_EQ(driver.GetQueueStatus(handle, queued), kUsbOk);
    EXPECT_EQ(queued, 0u);
    EXPECT_EQ(driver.Close(handle), kUsbOk);
    // A closed handle is no longer known, and closing it again is reported instead of passing
    // quietly.
    EXPECT_EQ(driver.Close(handle), kUsbInvalidHandle);
}

TEST_F(SerialUsbDriverTest, BytesPassUnchangedInBothDirections) {
    auto driver = DriverFor(pty.path);
    const UsbHandle handle = OpenFirst(driver);
    driver.SetTimeouts(handle, 200, 50);
    // Eleven bytes that a terminal not set to raw could alter: stripping to 7 bits would hit 0x80
    // and 0x81, and line-end translation the "\n" and "\r". The zero byte is added by count
    // because a literal would end at it, and it also catches code that treats the data as a C
    // string.
    const std::string wake = std::string(7, '\x80') + "\n\r\x81" + std::string(1, '\0');
    std::size_t written = 0;
    driver.Write(handle, wake.data(), wake.size(), written);
    EXPECT_EQ(pty.Received(), wake);
    pty.Send(wake);
    char buffer[16];
    std::size_t received = 0;
    driver.Read(handle, buffer, wake.size(), received);
    EXPECT_EQ(std::string(buffer, received), wake);
    driver.Close(handle);
}

TEST_F(SerialUsbDriverTest, FarEndGoneEndsAReadWithAnErrorNotTheTimeOut) {
    auto driver = DriverFor(pty.path);
    const UsbHandle handle = OpenFirst(driver);
    // The limit of 30 seconds is far beyond what the test needs, so a read that took the hang-up
    // for mere silence would stall and then end with kUsbOk.
    driver.SetTimeouts(handle, 30000, 50);
    pty.Send("12");
    ::usleep(20000);
    pty.Hangup();
    char buffer[8];
    std::size_t received = 0;
    EXPECT_EQ(driver.Read(handle, buffer, 5, received), kUsbIoError);
    // Whether the two bytes sent before the hang-up still arrive is left open; there can only be
    // no more than those.
    EXPECT_LE(received, 2u);
    driver.Close(handle);
}

}  // namespace

}  // namespace tz4870
