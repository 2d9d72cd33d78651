#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/Exceptions.h"
#include "platform/usb/ForwardingUsbDriver.h"
#include "platform/usb/OpenFailures.h"
#include "session/CaptureSession.h"
#include "session/DeviceManager.h"
#include "sim/SimulatedUsbDriver.h"

namespace tz4870 {

namespace {

class NoErrors : public WorkerErrorSink {
  public:
    void OnWorkerError(const WorkerError&) noexcept override {}
};

// The reset's waits take a real moment, so that another thread can run
// while a device is closed to be reopened.
class RealPauses : public ForwardingUsbDriver {
  public:
    using ForwardingUsbDriver::ForwardingUsbDriver;
    void SleepMs(const std::string& serialNumber, std::uint32_t ms) override {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        ForwardingUsbDriver::SleepMs(serialNumber, ms);
    }
};

SimulationConfig Board(const char* part, int openFailAfter = -1) {
    SimulationConfig config;
    config.part = part;
    config.faults.openFailAfter = openFailAfter;
    return config;
}

// Two controllers behind one backend, shared by the sessions of this process
// as the window's, the command's and Python's sessions share it.
class DeviceManagerTest : public ::testing::Test {
  protected:
    std::shared_ptr<SimulatedUsbDriver> backend = std::make_shared<SimulatedUsbDriver>();
    std::shared_ptr<DeviceManager> manager;
    NoErrors errors;

    void Plug(const SimulationConfig& first = Board("TZ48016C-6"),
              const SimulationConfig& second = Board("TZ48078C-1")) {
        backend->AddController(first);
        backend->AddController(second);
        manager = std::make_shared<DeviceManager>(std::make_shared<RealPauses>(backend));
    }
    std::unique_ptr<CaptureSession> SessionOf(const std::string& holder) {
        return std::make_unique<CaptureSession>(manager->DriverFor(holder, std::string()), errors);
    }
};

TEST_F(DeviceManagerTest, EachSessionTakesTheFirstControllerNobodyHolds) {
    Plug();
    auto a = SessionOf("session A");
    auto b = SessionOf("session B");
    auto c = SessionOf("session C");
    a->OpenLink(true);
    b->OpenLink(true);
    EXPECT_EQ(a->SerialNumber(), "HXSIM0001");
    EXPECT_EQ(b->SerialNumber(), "HXSIM0002");

    auto refused = manager->DriverFor("session C", std::string());
    EXPECT_THROW(CaptureSession(refused, errors).OpenLink(true), OpenDeviceException);
    EXPECT_EQ(OpenFailures(*refused), (std::vector<std::string>{"HXSIM0001 is in use by session A",
                                                                "HXSIM0002 is in use by session B"}));

    // Released with the link, and with a session that ends holding one.
    a->CloseLink();
    c->OpenLink(true);
    EXPECT_EQ(c->SerialNumber(), "HXSIM0001");
    b.reset();
    auto d = SessionOf("session D");
    d->OpenLink(true);
    EXPECT_EQ(d->SerialNumber(), "HXSIM0002");
}

TEST_F(DeviceManagerTest, ANamedDeviceHeldByAnotherIsRefusedWithItsHolder) {
    Plug();
    auto a = SessionOf("session A");
    a->OpenLink(true);
    auto named = manager->DriverFor("session B", std::string("HXSIM0001"));
    EXPECT_THROW(CaptureSession(named, errors).OpenLink(true), OpenDeviceException);
    EXPECT_EQ(OpenFailures(*named), std::vector<std::string>{"HXSIM0001 is in use by session A"});
}

TEST_F(DeviceManagerTest, TheListingAsksTheFreeDevicesAndNamesTheHolderOfTheOthers) {
    Plug();
    auto a = SessionOf("session A");
    a->OpenLink(true);
    const auto listed = manager->List();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].serialNumber, "HXSIM0001");
    EXPECT_EQ(listed[0].answers, "cannot be opened: HXSIM0001 is in use by session A");
    EXPECT_EQ(listed[0].reason, "HXSIM0001 is in use by session A");
    EXPECT_EQ(listed[1].answers, "controller with TZ48078C-1");
    EXPECT_EQ(listed[1].part, "TZ48078C-1");
    EXPECT_FALSE(listed[1].reason.has_value());
    // The listing holds nothing afterwards.
    auto b = SessionOf("session B");
    b->OpenLink(true);
    EXPECT_EQ(b->SerialNumber(), "HXSIM0002");
}

// The reset closes and reopens the device: a session opening and closing
// its links meanwhile must never get in between, so every capture of the
// first session succeeds and the second always gets the other controller.
TEST_F(DeviceManagerTest, AClaimHoldsAcrossTheResetsCloseAndReopen) {
    Plug();
    auto capturing = SessionOf("session A");
    capturing->OpenLink(true);
    std::atomic<bool> done{false};
    std::atomic<int> rounds{0};
    std::vector<std::string> taken;
    std::thread opener([&] {
        auto other = SessionOf("session B");
        while (!done) {
            try {
                other->OpenLink(true);
                taken.push_back(other->SerialNumber());
                other->CloseLink();
            } catch (const HardwareException& error) {
                taken.push_back(error.what());
            }
            ++rounds;
        }
    });
    int failed = 0;
    for (int capture = 0; capture < 100 || rounds < 100; ++capture) {
        try {
            capturing->Acquire(5);
        } catch (const HardwareException&) {
            ++failed;
        }
    }
    done = true;
    opener.join();
    EXPECT_EQ(failed, 0);
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(std::count(taken.begin(), taken.end(), "HXSIM0002"), static_cast<long>(taken.size()));
}

TEST_F(DeviceManagerTest, AReopenThatFailsLetsTheDeviceGo) {
    Plug(Board("TZ48016C-6", 1));
    auto a = SessionOf("session A");
    a->OpenLink(true);
    EXPECT_THROW(a->Acquire(1), ResetException);
    auto b = SessionOf("session B");
    b->OpenLink(true);
    EXPECT_EQ(b->SerialNumber(), "HXSIM0002");
    // The first device now refuses every open of its own, not as A's.
    auto third = manager->DriverFor("session C", std::string());
    EXPECT_THROW(CaptureSession(third, errors).OpenLink(true), OpenDeviceException);
    EXPECT_EQ(OpenFailures(*third), std::vector<std::string>{"HXSIM0002 is in use by session B"});
}

}  // namespace

}  // namespace tz4870
