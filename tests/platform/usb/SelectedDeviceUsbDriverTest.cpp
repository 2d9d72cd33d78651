/*
 * Checks that SelectedDeviceUsbDriver makes a simulated backend with two controllers look as if
 * only the chosen one existed, both when listing and when opening. The backend is shared with the
 * test, which plugs devices and reads their state there directly while asking the decorator for
 * its view.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/usb/SelectedDeviceUsbDriver.h"
#include "sim/SimulatedUsbDriver.h"

namespace tz4870 {

namespace {

class SelectedDeviceUsbDriverTest : public ::testing::Test {
  protected:
    // Members are initialised in this order, and both controllers register with inner, so it has
    // to stay first.
    std::shared_ptr<SimulatedUsbDriver> inner = std::make_shared<SimulatedUsbDriver>();
    std::string first = inner->AddController(SimulationConfig::Parse("part=TZ48016C-6"));
    std::string second = inner->AddController(SimulationConfig::Parse("part=TZ48018C-8"));
};

TEST_F(SelectedDeviceUsbDriverTest, ShowsAndOpensOnlyTheSelectedDevice) {
    SelectedDeviceUsbDriver driver(inner, second);
    std::uint32_t count = 0;
    ASSERT_EQ(driver.CountDevices(count), kUsbOk);
    ASSERT_EQ(count, 1u);
    std::string serial;
    EXPECT_EQ(driver.GetSerialNumber(0, serial), kUsbOk);
    EXPECT_EQ(serial, second);
    // The backend holds two devices, yet index 1 is already past the end here.
    EXPECT_EQ(driver.GetSerialNumber(1, serial), kUsbDeviceNotFound);

    UsbHandle handle = kNoUsbHandle;
    EXPECT_EQ(driver.OpenBySerialNumber(first, handle), kUsbDeviceNotFound);
    // The backend's own state shows that the refused open never took effect there.
    EXPECT_FALSE(inner->Stats(first).open);
    ASSERT_EQ(driver.OpenBySerialNumber(second, handle), kUsbOk);
    EXPECT_TRUE(inner->Stats(second).open);
    driver.Close(handle);
}

// A selected controller that is unplugged disappears from the listing and
// comes back with it; another device never takes its place.
TEST_F(SelectedDeviceUsbDriverTest, ListsNothingWhileTheSelectedDeviceIsAbsent) {
    SelectedDeviceUsbDriver driver(inner, first);
    inner->Unplug(first);
    // Starts at 9 so that the 0 must come from the call; an absent device is an empty listing with
    // kUsbOk, not an error.
    std::uint32_t count = 9;
    ASSERT_EQ(driver.CountDevices(count), kUsbOk);
    EXPECT_EQ(count, 0u);
    std::string description;
    EXPECT_EQ(driver.GetDescription(0, description), kUsbDeviceNotFound);
    inner->Plug(first);
    ASSERT_EQ(driver.CountDevices(count), kUsbOk);
    EXPECT_EQ(count, 1u);

    SelectedDeviceUsbDriver unknown(inner, "NOSUCH");
    ASSERT_EQ(unknown.CountDevices(count), kUsbOk);
    EXPECT_EQ(count, 0u);
}

}  // namespace

}  // namespace tz4870
