/*
 * Exercises the simulated USB driver through the calls a real one would get: listing, opening,
 * writing, reading with time-outs, purging and closing, plus plugging and unplugging. Most tests
 * share a fixture with one noise-free controller on a virtual clock, so waiting costs no real time
 * and elapsed time can be compared exactly. A handle from Open must come before any Write or Read.
 * The last test repeats one exchange on the real clock.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/SimulatedUsbDriver.h"

namespace tz4870 {

namespace {

class SimulatedUsbDriverTest : public ::testing::Test {
  protected:
    SimulatedUsbDriver driver;
    // Must stay below driver: members are initialised in order of declaration, and this one calls
    // driver.
    std::string serial = driver.AddController(SimulationConfig::Parse("noise=0"));

    UsbHandle Open() {
        UsbHandle handle = kNoUsbHandle;
        EXPECT_EQ(driver.OpenBySerialNumber(serial, handle), kUsbOk);
        return handle;
    }
    void Write(UsbHandle handle, const std::string& bytes) {
        std::size_t written = 0;
        EXPECT_EQ(driver.Write(handle, bytes.data(), bytes.size(), written), kUsbOk);
    }
    // Returns only the bytes received, so a short read shows in the length of the result. Running
    // into the time-out is not an error: the status is still kUsbOk.
    std::string Read(UsbHandle handle, std::size_t count, int expectedStatus = kUsbOk) {
        std::string buffer(count, '\0');
        std::size_t received = 0;
        EXPECT_EQ(driver.Read(handle, buffer.data(), count, received), expectedStatus);
        buffer.resize(received);
        return buffer;
    }
};

TEST_F(SimulatedUsbDriverTest, ListsItsControllers) {
    const std::string second = driver.AddController(SimulationConfig::Parse("1"));
    std::uint32_t count = 0;
    ASSERT_EQ(driver.CountDevices(count), kUsbOk);
    EXPECT_EQ(count, 2u);
    std::string listed;
    EXPECT_EQ(driver.GetSerialNumber(1, listed), kUsbOk);
    EXPECT_EQ(listed, second);
    EXPECT_LE(listed.size(), 11u);
    EXPECT_NE(listed, serial);
    // Two controllers take indexes 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(driver.GetDescription(2, listed), kUsbDeviceNotFound);
    EXPECT_EQ(driver.AddController(SimulationConfig::Parse("fault=nodevice")), "");
}

TEST_F(SimulatedUsbDriverTest, ControllersWithClocksOfTheirOwnKeepTheirOwnTime) {
    const std::string second = driver.AddControllerWithOwnClock(SimulationConfig::Parse("clock=virtual"));
    const std::string third = driver.AddControllerWithOwnClock(SimulationConfig::Parse("clock=virtual"));
    EXPECT_EQ(second, "HXSIM0002");
    EXPECT_EQ(third, "HXSIM0003");
    // 300 ms is 300'000 us on the clock of this controller; the third one's and the driver's own
    // stay at 0.
    driver.SleepMs(second, 300);
    EXPECT_EQ(driver.ClockOf(second).NowUs(), 300'000);
    EXPECT_EQ(driver.ClockOf(third).NowUs(), 0);
    EXPECT_EQ(driver.Clock().NowUs(), 0);

    // A read waits on its own controller's clock only.
    UsbHandle handle = kNoUsbHandle;
    ASSERT_EQ(driver.OpenBySerialNumber(third, handle), kUsbOk);
    driver.SetTimeouts(handle, 300, 50);
    Write(handle, "xRRXZ");
    // The reply has 5 bytes and 7 are asked for, so the read lasts the full 300 ms time-out and
    // returns what it has.
    EXPECT_EQ(Read(handle, 7).size(), 5u);
    EXPECT_EQ(driver.ClockOf(third).NowUs(), 300'000);
    // Still the 300 ms from SleepMs above; the read on the third controller added nothing.
    EXPECT_EQ(driver.ClockOf(second).NowUs(), 300'000);
    EXPECT_EQ(driver.Clock().NowUs(), 0);
}

TEST_F(SimulatedUsbDriverTest, AControllerNotListedStillUsesUpItsSerialNumber) {
    EXPECT_EQ(driver.AddController(SimulationConfig::Parse("fault=nodevice")), "");
    // The fixture's controller took number 1 and the unlisted one number 2, which leaves 3.
    EXPECT_EQ(driver.AddController(SimulationConfig::Parse("1")), "HXSIM0003");
}

TEST_F(SimulatedUsbDriverTest, ReadWaitsForTheCountOrTheTimeOutOnTheVirtualClock) {
    const UsbHandle handle = Open();
    driver.SetTimeouts(handle, 300, 50);
    Write(handle, "xRRXZ");
    const std::int64_t start = driver.Clock().NowUs();
    EXPECT_EQ(Read(handle, 5), "8000\n");
    // All 5 bytes asked for arrive, so the read ends after the sample delay without using up the
    // time-out.
    EXPECT_EQ(driver.Clock().NowUs() - start, VirtualController::kSampleDelayUs);
    Write(handle, "xRRXZ");
    EXPECT_EQ(Read(handle, 7), "8000\n");
    // The second read asks for 2 bytes more than come. Its sample delay falls inside the 300 ms,
    // so only the first read's delay is added to the time-out.
    EXPECT_EQ(driver.Clock().NowUs() - start, VirtualController::kSampleDelayUs + 300'000);
}

TEST_F(SimulatedUsbDriverTest, QueueStatusPurgeAndSleep) {
    const UsbHandle handle = Open();
    Write(handle, "i\n");
    // Starts at a value that cannot be right, so the 0 below proves that the call wrote it.
    std::size_t queued = 99;
    EXPECT_EQ(driver.GetQueueStatus(handle, queued), kUsbOk);
    EXPECT_EQ(queued, 0u);
    // The reply is queued only once virtual time has moved on; until then the queue is empty even
    // though the command was written.
    driver.SleepMs(serial, 5);
    EXPECT_EQ(driver.GetQueueStatus(handle, queued), kUsbOk);
    EXPECT_EQ(queued, 50u);
    EXPECT_EQ(driver.Purge(handle, kUsbPurgeRx | kUsbPurgeTx), kUsbOk);
    EXPECT_EQ(driver.GetQueueStatus(handle, queued), kUsbOk);
    EXPECT_EQ(queued, 0u);
}

TEST_F(SimulatedUsbDriverTest, OneOpenAtATimeAndNoCallsOnAClosedHandle) {
    const UsbHandle handle = Open();
    UsbHandle second = kNoUsbHandle;
    EXPECT_NE(driver.OpenBySerialNumber(serial, second), kUsbOk);
    EXPECT_NE(driver.OpenBySerialNumber("NOSUCH", second), kUsbOk);
    EXPECT_EQ(driver.Close(handle), kUsbOk);
    EXPECT_EQ(driver.Close(handle), kUsbInvalidHandle);
    std::size_t written = 0;
    EXPECT_EQ(driver.Write(handle, "i\n", 2, written), kUsbInvalidHandle);
    EXPECT_EQ(driver.Stats(serial).opens, 1);
    EXPECT_EQ(driver.Stats(serial).closes, 1);
    // Only the second open of this serial number counts as failed here; the attempt on NOSUCH is
    // not charged to it. Likewise the repeated Close leaves closes at 1.
    EXPECT_EQ(driver.Stats(serial).failedOpens, 1);
}

TEST_F(SimulatedUsbDriverTest, UnplugFailsIoAtOnceAndIsAnnounced) {
    std::vector<std::string> events;
    // The listener holds a reference to events, so events must outlive its registration.
    const int id = driver.AddPlugListener([&](const std::string& which, bool arrived) {
        events.push_back(which + (arrived ? " in" : " out"));
    });
    const UsbHandle handle = Open();
    driver.SetTimeouts(handle, 300, 50);
    driver.Unplug(serial);
    const std::int64_t start = driver.Clock().NowUs();
    EXPECT_EQ(Read(handle, 5, kUsbIoError), "");
    // The clock has not moved: an unplugged read fails at once instead of waiting out its 300 ms.
    EXPECT_EQ(driver.Clock().NowUs(), start);
    std::uint32_t count = 9;
    driver.CountDevices(count);
    EXPECT_EQ(count, 0u);

    driver.Plug(serial);
    // The handle from before the unplug is dead, but the device opens anew.
    EXPECT_EQ(Read(handle, 5, kUsbIoError), "");
    const UsbHandle fresh = Open();
    Write(fresh, "i\n");
    EXPECT_EQ(Read(fresh, 50).size(), 50u);
    EXPECT_EQ(driver.Close(handle), kUsbInvalidHandle);
    EXPECT_EQ(driver.Close(fresh), kUsbOk);

    // With the listener gone, the unplug that follows must add no third event.
    driver.RemovePlugListener(id);
    driver.Unplug(serial);
    EXPECT_EQ(events, (std::vector<std::string>{serial + " out", serial + " in"}));
}

TEST(SimulatedUsbDriverRealTime, ServesAtTheHardwaresPace) {
    SimulatedUsbDriver driver(SimClock::Mode::Real);
    const std::string serial = driver.AddController(SimulationConfig::Parse("noise=0"));
    UsbHandle handle = kNoUsbHandle;
    ASSERT_EQ(driver.OpenBySerialNumber(serial, handle), kUsbOk);
    driver.SetTimeouts(handle, 300, 50);
    std::size_t written = 0;
    driver.Write(handle, "xRRXZ", 5, written);
    // Exactly as long as the reply, so the read ends on the count and not on the time-out. There
    // is no room for a terminating null, which is why the string below is built with a length.
    char reply[5];
    std::size_t received = 0;
    ASSERT_EQ(driver.Read(handle, reply, sizeof reply, received), kUsbOk);
    EXPECT_EQ(std::string(reply, received), "8000\n");
}

}  // namespace

}  // namespace tz4870
