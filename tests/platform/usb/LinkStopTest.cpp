#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/usb/LinkStop.h"

namespace tz4870 {

namespace {

using namespace std::chrono_literals;

// A wait far longer than any of these tests may take: if the stop did not
// end it, the test would hang until the suite's time-out.
constexpr auto kForever = 600s;

TEST(LinkStop, AStopFromAnotherThreadEndsAWaitAtOnce) {
    LinkStop stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(5ms);
        stop.Request();
    });
    EXPECT_FALSE(stop.WaitFor(kForever));
    stopper.join();
    EXPECT_TRUE(stop.Requested());
    // It stands until cleared, for every later wait.
    EXPECT_FALSE(stop.WaitFor(kForever));
    stop.Clear();
    EXPECT_TRUE(stop.WaitFor(1ms));
}

TEST(LinkStop, ThePollIsAskedDuringAWaitAndItsYesStopsIt) {
    LinkStop stop;
    int asked = 0;
    stop.SetPoll([&] { return ++asked == 3; });
    EXPECT_FALSE(stop.WaitFor(kForever));
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(stop.Requested());
    stop.Clear();
    stop.SetPoll({});
    EXPECT_FALSE(stop.Polled());
}

}  // namespace

}  // namespace tz4870
