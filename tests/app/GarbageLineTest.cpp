#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>

#include "MainWindowFixture.h"

namespace tz4870 {

namespace {

// Garbage on the line: a controller that babbles random bytes without end,
// one that echoes every byte, one that answers only every other command.
// The window's Collect must end each with the error box of the fault it
// resembles, within the controller's own time-outs: no hang, no busy loop.
//
// No wall-clock duration is asserted. A watchdog ends the test program as a
// hang if a case has not finished long after the time-outs could explain;
// the protocol time each case took is read off the simulator's virtual clock
// (deterministic), and the driver calls are counted.

// Ends the test program, failing it as a hang, unless disarmed in time.
class Watchdog {
  public:
    Watchdog(std::chrono::seconds limit, std::string what)
        : thread([this, limit, what = std::move(what)] {
              std::unique_lock lock(mutex);
              if (!wake.wait_for(lock, limit, [this] { return done; })) {
                  std::fprintf(stderr, "%s: no end within %lld s: a hang\n", what.c_str(),
                               static_cast<long long>(limit.count()));
                  std::fflush(stderr);
                  std::_Exit(1);
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        wake.notify_all();
        thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

  private:
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::thread thread;
};

// The simulated backend, counting what the program asks of it.
class CountingUsbDriver : public SimulatedUsbDriver {
  public:
    using SimulatedUsbDriver::SimulatedUsbDriver;

    int Read(UsbHandle handle, void* buffer, std::size_t count, std::size_t& received) override {
        ++calls;
        return SimulatedUsbDriver::Read(handle, buffer, count, received);
    }
    int Write(UsbHandle handle, const void* data, std::size_t count, std::size_t& written) override {
        ++calls;
        return SimulatedUsbDriver::Write(handle, data, count, written);
    }
    int GetQueueStatus(UsbHandle handle, std::size_t& receiveQueue) override {
        ++calls;
        return SimulatedUsbDriver::GetQueueStatus(handle, receiveQueue);
    }

    std::atomic<long> calls{0};
};

struct GarbageCase {
    const char* fault;
    const char* twin;  // the existing fault whose error it must give
};

// What the user is left with after a Collect.
struct Outcome {
    std::vector<std::string> boxes;  // title and text of each box shown
    bool collecting = false;
    bool workerRunning = false;
    bool link = false;
    std::string collectButton;

    bool operator==(const Outcome& other) const {
        return boxes == other.boxes && collecting == other.collecting &&
               workerRunning == other.workerRunning && link == other.link &&
               collectButton == other.collectButton;
    }
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    out << "{boxes:";
    for (const auto& box : outcome.boxes) out << " [" << box << "]";
    return out << ", collecting " << outcome.collecting << ", worker " << outcome.workerRunning << ", link "
               << outcome.link << ", button " << outcome.collectButton << "}";
}

class GarbageLineTest : public MainWindowFixture, public ::testing::WithParamInterface<GarbageCase> {
  protected:
    // A fresh window over a fresh backend with one controller; presses
    // Collect (twice, as a user trying again would) and returns what shows.
    Outcome CollectWith(const std::string& fault, std::int64_t* protocolUs = nullptr, long* calls = nullptr) {
        if (dialog) dialog->OnExit();
        dialog.reset();
        shell.ClearRecords();
        auto counting = std::make_shared<CountingUsbDriver>(SimClock::Mode::Virtual);
        usb = counting;
        serial = AddBoard(std::string("fault=") + fault);
        const std::int64_t started = usb->Clock().NowUs();
        Open();  // the window tries the link once, silently
        Outcome outcome;
        for (int press = 0; press < 2; ++press) {
            dialog->OnCollect();
            WaitUntil([&] { return !dialog->Session().WorkerRunning(); });
            Pump(std::chrono::milliseconds(50));
        }
        for (const auto& box : shell.Boxes())
            outcome.boxes.push_back(box.request.title + ": " + box.request.text);
        outcome.collecting = dialog->Session().Collecting();
        outcome.workerRunning = dialog->Session().WorkerRunning();
        outcome.link = dialog->HasLink();
        outcome.collectButton = CollectButton()->text().toStdString();
        if (protocolUs != nullptr) *protocolUs = usb->Clock().NowUs() - started;
        if (calls != nullptr) *calls = counting->calls.load();
        return outcome;
    }

    std::string serial;  // the controller of the last CollectWith
};

TEST_P(GarbageLineTest, CollectEndsWithTheErrorOfTheFaultItResembles) {
    const Watchdog watchdog(std::chrono::seconds(60), std::string("Collect with fault=") + GetParam().fault);
    const Outcome expected = CollectWith(GetParam().twin);
    ASSERT_FALSE(expected.boxes.empty()) << "the twin fault shows an error";

    std::int64_t protocolUs = 0;
    long calls = 0;
    const Outcome outcome = CollectWith(GetParam().fault, &protocolUs, &calls);
    EXPECT_EQ(outcome, expected);
    EXPECT_FALSE(outcome.collecting);
    EXPECT_FALSE(outcome.workerRunning);
    EXPECT_FALSE(outcome.link);
    EXPECT_EQ(outcome.collectButton, "Collect");

    // Bounded by the protocol's time-outs: three link searches (the window's
    // own and two presses of Collect, with the prompt's retries for a missing
    // controller, five at most), each at most a probe, an identification and
    // two resets of three resynchronisation attempts: well under 5 s each.
    EXPECT_LT(protocolUs, 30'000'000) << "virtual protocol time";
    // No busy loop: a handful of driver calls per exchange, not thousands.
    EXPECT_LT(calls, 2000);
    std::cout << "fault=" << GetParam().fault << ": " << static_cast<double>(protocolUs) / 1e6
              << " s of protocol time, " << calls << " driver calls, " << outcome << std::endl;

    // The same window collects from a good controller plugged in instead.
    usb->Unplug(serial);
    Pump(std::chrono::milliseconds(50));
    shell.ClearRecords();
    ASSERT_FALSE(AddBoard().empty());
    CollectUntilSamples();
    EXPECT_TRUE(shell.Boxes().empty());
    dialog->OnCollect();
}

INSTANTIATE_TEST_SUITE_P(Faults, GarbageLineTest,
                         ::testing::Values(GarbageCase{"babble", "banner"},
                                           GarbageCase{"echo", "nocontroller"},
                                           GarbageCase{"everyother", "noprefix"}),
                         [](const ::testing::TestParamInfo<GarbageCase>& info) { return info.param.fault; });

}  // namespace

}  // namespace tz4870
