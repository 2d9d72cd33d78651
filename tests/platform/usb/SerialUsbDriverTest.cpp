#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/usb/SerialUsbDriver.h"

namespace tz4870 {

// The serial backend against pseudo-terminals whose far end the test plays.
namespace {

namespace fs = std::filesystem;

class Pty {
  public:
    Pty() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master, 0);
        ::grantpt(master);
        ::unlockpt(master);
        path = ::ptsname(master);
    }
    ~Pty() { Hangup(); }
    void Hangup() {
        if (master >= 0) ::close(master);
        master = -1;
    }
    void Send(const std::string& bytes) const {
        EXPECT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    std::string Received() const {
        char buffer[256];
        ::fcntl(master, F_SETFL, O_NONBLOCK);
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    }

    int master = -1;
    std::string path;
};

class SerialUsbDriverTest : public ::testing::Test {
  protected:
    Pty pty;
    fs::path scratch = fs::temp_directory_path() / ("tz4870-serial-" + std::to_string(::getpid()));

    void SetUp() override { fs::create_directories(scratch); }
    void TearDown() override { fs::remove_all(scratch); }

    SerialUsbDriver DriverFor(const std::string& ports) {
        return SerialUsbDriver(ports, (scratch / "by-id").string(), (scratch / "sys").string());
    }

    UsbHandle OpenFirst(SerialUsbDriver& driver) {
        std::uint32_t count = 0;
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
    EXPECT_EQ(driver.OpenBySerialNumber(ports[2].serialNumber, handle), kUsbDeviceNotOpened);
    EXPECT_EQ(driver.OpenBySerialNumber("PORT9", handle), kUsbDeviceNotFound);
}

TEST_F(SerialUsbDriverTest, UsbAdaptersAreDescribedFromSysfs) {
    const std::string ttyName = fs::path(pty.path).filename().string();
    const fs::path usb = scratch / "usb" / "1-1";
    fs::create_directories(usb / "1-1:1.0" / "port0");
    std::ofstream(usb / "idVendor") << "1234\n";
    std::ofstream(usb / "product") << "HX814 USB-SPI\n";
    std::ofstream(usb / "serial") << "HX000042\n";
    fs::create_directories(scratch / "sys" / ttyName);
    fs::create_directory_symlink(usb / "1-1:1.0" / "port0", scratch / "sys" / ttyName / "device");
    fs::create_directories(scratch / "by-id");
    fs::create_symlink(pty.path, scratch / "by-id" / "usb-Maker_HX814_HX000042-if00-port0");
    fs::create_symlink(pty.path, scratch / "by-id" / "usb-duplicate-of-the-same-port");

    auto driver = DriverFor(pty.path);
    const auto ports = driver.ListPorts();
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].description, "HX814 USB-SPI");
    EXPECT_EQ(ports[0].serialNumber, "HX000042");

    std::ofstream(usb / "serial") << "A-SERIAL-NUMBER-TOO-LONG\n";
    const auto renamed = driver.ListPorts();
    EXPECT_EQ(renamed[0].serialNumber.size(), 11u);
    EXPECT_EQ(renamed[0].serialNumber, driver.ListPorts()[0].serialNumber);
}

TEST_F(SerialUsbDriverTest, ReadReturnsAtTheCountOrAtTheTimeOut) {
    auto driver = DriverFor(pty.path);
    const UsbHandle handle = OpenFirst(driver);
    driver.SetTimeouts(handle, 200, 50);
    std::size_t written = 0;
    EXPECT_EQ(driver.Write(handle, "xRRXZ", 5, written), kUsbOk);
    EXPECT_EQ(pty.Received(), "xRRXZ");

    pty.Send("7F");
    pty.Send("F8\nrest");
    char buffer[16];
    std::size_t received = 0;
    EXPECT_EQ(driver.Read(handle, buffer, 5, received), kUsbOk);
    EXPECT_EQ(std::string(buffer, received), "7FF8\n");

    std::size_t queued = 0;
    EXPECT_EQ(driver.GetQueueStatus(handle, queued), kUsbOk);
    EXPECT_EQ(queued, 4u);
    EXPECT_EQ(driver.Read(handle, buffer, 10, received), kUsbOk);
    EXPECT_EQ(std::string(buffer, received), "rest");

    pty.Send("stale");
    ::usleep(20000);
    EXPECT_EQ(driver.Purge(handle, kUsbPurgeRx | kUsbPurgeTx), kUsbOk);
    EXPECT_EQ(driver.GetQueueStatus(handle, queued), kUsbOk);
    EXPECT_EQ(queued, 0u);
    EXPECT_EQ(driver.Close(handle), kUsbOk);
    EXPECT_EQ(driver.Close(handle), kUsbInvalidHandle);
}

TEST_F(SerialUsbDriverTest, BytesPassUnchangedInBothDirections) {
    auto driver = DriverFor(pty.path);
    const UsbHandle handle = OpenFirst(driver);
    driver.SetTimeouts(handle, 200, 50);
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
    driver.SetTimeouts(handle, 30000, 50);
    pty.Send("12");
    ::usleep(20000);
    pty.Hangup();
    char buffer[8];
    std::size_t received = 0;
    EXPECT_EQ(driver.Read(handle, buffer, 5, received), kUsbIoError);
    EXPECT_LE(received, 2u);
    driver.Close(handle);
}

}  // namespace

}  // namespace tz4870
