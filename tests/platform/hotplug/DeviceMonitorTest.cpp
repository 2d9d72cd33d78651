/*
 * Checks that monitors turn the plugging of a simulated controller into Arrival and RemoveComplete
 * events, and that MakeDeviceMonitor finds the right monitor for a driver, even one wrapped in
 * decorators. The usual path is to add a controller, start a monitor with a listener, call Unplug
 * and Plug, and compare what the listener stored. The results are read straight after those calls,
 * so a simulated event must reach the listener before Unplug or Plug returns. The udev monitor is
 * just started and stopped, as its events would depend on the machine.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/hotplug/DeviceMonitor.h"
#include "platform/hotplug/SimulatedDeviceMonitor.h"
#include "platform/hotplug/UdevDeviceMonitor.h"
#include "platform/usb/PollingUsbDriver.h"
#include "platform/usb/SelectedDeviceUsbDriver.h"
#include "sim/SimulatedUsbDriver.h"

namespace tz4870 {

namespace {

// Stores events under a lock, since a listener may be called from a thread other than the one that
// reads them.
struct Recorder {
    std::mutex mutex;
    std::vector<DeviceEvent> events;

    // The returned function holds a bare this, so the Recorder must stay alive and in place for as
    // long as a monitor may still call it.
    DeviceMonitor::Listener Listener() {
        return [this](DeviceEvent event) {
            std::lock_guard lock(mutex);
            events.push_back(event);
        };
    }
    // Returns a copy, so the caller compares without holding the lock.
    std::vector<DeviceEvent> Events() {
        std::lock_guard lock(mutex);
        return events;
    }
};

TEST(DeviceMonitorTest, SimulatedPlugAndUnplugBecomeRemovalAndArrival) {
    auto driver = std::make_shared<SimulatedUsbDriver>();
    const std::string serial = driver->AddController(SimulationConfig{});
    auto monitor = MakeDeviceMonitor(driver);
    Recorder recorder;
    monitor->Start(recorder.Listener());

    driver->Unplug(serial);
    driver->Unplug(serial);  // already gone: no second event
    driver->Plug(serial);
    EXPECT_EQ(recorder.Events(),
              (std::vector<DeviceEvent>{DeviceEvent::RemoveComplete, DeviceEvent::Arrival}));

    monitor->Stop();
    driver->Unplug(serial);
    EXPECT_EQ(recorder.Events().size(), 2u) << "no event after Stop";
}

// With TZ4870_DEVICE set the window's driver is the selecting decorator
// over the backend, and the search's polling over that: the plug events
// are still the backend's to tell.
TEST(DeviceMonitorTest, PlugEventsArriveThroughTheDecorators) {
    using Decorate = std::function<std::shared_ptr<UsbDriver>(std::shared_ptr<UsbDriver>)>;
    const std::vector<std::pair<const char*, Decorate>> decorators = {
        {"selected",
         [](auto backend) { return std::make_shared<SelectedDeviceUsbDriver>(backend, "HXSIM0001"); }},
        {"polling over selected",
         [](auto backend) {
             return std::make_shared<PollingUsbDriver>(
                 std::make_shared<SelectedDeviceUsbDriver>(backend, "HXSIM0001"));
         }},
    };
    for (const auto& [name, decorate] : decorators) {
        SCOPED_TRACE(name);
        auto driver = std::make_shared<SimulatedUsbDriver>();
        const std::string serial = driver->AddController(SimulationConfig{});
        // The factory sees just the outermost driver and has to find the simulated backend behind
        // one or two layers, while the test keeps plugging on the backend itself.
        auto monitor = MakeDeviceMonitor(decorate(driver));
        Recorder recorder;
        monitor->Start(recorder.Listener());
        driver->Unplug(serial);
        driver->Plug(serial);
        EXPECT_EQ(recorder.Events(),
                  (std::vector<DeviceEvent>{DeviceEvent::RemoveComplete, DeviceEvent::Arrival}));
        monitor->Stop();
    }
}

TEST(DeviceMonitorTest, RestartReplacesTheListener) {
    auto driver = std::make_shared<SimulatedUsbDriver>();
    const std::string serial = driver->AddController(SimulationConfig{});
    SimulatedDeviceMonitor monitor(driver);
    Recorder first;
    Recorder second;
    monitor.Start(first.Listener());
    // Starting again without a Stop swaps the listener: the first hears nothing, and the second
    // hears one event rather than two, so no old subscription is left behind.
    monitor.Start(second.Listener());
    driver->Unplug(serial);
    EXPECT_TRUE(first.Events().empty());
    EXPECT_EQ(second.Events().size(), 1u);
}

// Unplugging from another thread (a worker reading when the device goes)
// while the monitor stops must neither crash nor call a stopped listener.
TEST(DeviceMonitorTest, StopRacesWithAnnouncementsFromAnotherThread) {
    auto driver = std::make_shared<SimulatedUsbDriver>();
    const std::string serial = driver->AddController(SimulationConfig{});
    // Each round pits one Stop against 40 announcements (20 unplugs and 20 plugs); many rounds
    // give it the chance to land at different points among them.
    for (int round = 0; round < 50; ++round) {
        auto monitor = std::make_unique<SimulatedDeviceMonitor>(driver);
        std::atomic<bool> stopped{false};
        std::atomic<int> late{0};
        monitor->Start([&](DeviceEvent) {
            if (stopped) ++late;
        });
        std::thread toggler([&] {
            for (int i = 0; i < 20; ++i) {
                driver->Unplug(serial);
                driver->Plug(serial);
            }
        });
        monitor->Stop();
        // The flag is set once Stop has returned, so calls made during Stop are allowed and later
        // ones count as late. Stop therefore also has to wait for a listener call already under
        // way.
        stopped = true;
        // The announcements run on against a monitor that is stopped but still alive; it is
        // destroyed after the thread has ended.
        toggler.join();
        monitor.reset();
        EXPECT_EQ(late, 0);
    }
}

// Where udev is missing or unreachable the monitor is quiet, and starting and
// stopping it never blocks.
TEST(DeviceMonitorTest, UdevMonitorStartsAndStopsWhateverTheSystem) {
    UdevDeviceMonitor monitor;
    Recorder recorder;
    monitor.Start(recorder.Listener());
    // A second Start without a Stop, and later a second Stop, must both simply return; reaching
    // the end is the whole check.
    monitor.Start(recorder.Listener());
    monitor.Stop();
    monitor.Stop();
    SUCCEED();
}

TEST(DeviceMonitorTest, DriverWithoutPlugEventsGetsTheSystemMonitor) {
    // A null driver has no plug events to offer, so the factory must accept it and fall back to
    // udev. The monitor is a temporary that lives to the end of this statement, long enough for
    // the type check.
    EXPECT_NE(dynamic_cast<UdevDeviceMonitor*>(MakeDeviceMonitor(std::shared_ptr<UsbDriver>()).get()),
              nullptr);
}

}  // namespace

}  // namespace tz4870
