/*
 * Runs the collection worker on its own thread against a simulated controller and checks what
 * reaches the display and the outlet, what is reported and how the link is left. A test connects a
 * bench to the owner, starts a run, then either stops it or waits for it to fail. Worker and test
 * meet in the owner, which gives access to the link, the stop request, the display and the errors.
 * Codes are compared with the bench's own sequence from its first sample, so a lost, doubled or
 * swapped code shows as a difference.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <ostream>
#include <random>

#include "acquisition/CollectionWorker.h"
#include "tests/acquisition/WorkerTestOwner.h"

namespace tz4870 {

namespace {

using namespace std::chrono_literals;

class CollectionWorkerTest : public ::testing::Test {
  protected:
    // The codes are compared from the first one on, so the window has to hold a whole run; 30000
    // is far above the 200 samples the tests wait for.
    void SetUp() override {
        owner.WithDisplay([](SampleWindow& window) { window.SetCapacity(30000); });
    }

    void StartRun() {
        owner.StartWorker(false, [this] { CollectionWorker::Run(owner, outlet); });
    }

    // Declared before the owner and so destroyed after it, because the function handed to the
    // owner's worker refers to this outlet.
    RecordingOutlet outlet;
    WorkerTestOwner owner;
};

TEST_F(CollectionWorkerTest, AddsTheCodesInOrderAndNoneAfterAPause) {
    SimulatedBench bench;
    bench.Connect(owner);
    StartRun();
    ASSERT_TRUE(Eventually([&] { return owner.DisplayCount() >= 200; }));
    owner.StopWorker(false);

    const auto atStop = owner.DisplaySamples();
    // Time for a worker that had not really stopped to add another sample.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(owner.DisplaySamples(), atStop);
    ASSERT_LT(atStop.size(), 30000u);
    EXPECT_EQ(atStop, bench.ExpectedCodes(atStop.size()));
    // The outlet got the display's codes, the last batch at the pause.
    EXPECT_EQ(outlet.Codes(), atStop);
    EXPECT_TRUE(owner.Errors().empty());
    EXPECT_NE(owner.Link(), nullptr);
}

// A pause with commands in flight: the codes kept are the controller's in
// order, and the replies still owed do not reach whoever uses the link next.
TEST_F(CollectionWorkerTest, ReadAheadKeepsTheOrderAndAPauseLeavesTheLinkClean) {
    SimulatedBench bench;
    bench.Connect(owner);
    owner.SetReadAhead(8);
    StartRun();
    ASSERT_TRUE(Eventually([&] { return owner.DisplayCount() >= 200; }));
    owner.StopWorker(false);

    const auto atStop = owner.DisplaySamples();
    EXPECT_EQ(atStop, bench.ExpectedCodes(atStop.size()));
    EXPECT_TRUE(owner.Errors().empty());
    ASSERT_NE(owner.Link(), nullptr);
    // A sample reply still owed would be read here in place of the identification, and the part
    // name would not match.
    EXPECT_EQ(owner.Link()->Identify().first, L"TZ48010C-2");
    // At most the read-ahead depth can have been served without being kept: with 200 codes kept,
    // no more than 208.
    EXPECT_LE(bench.driver->Stats(bench.serial).samplesServed, static_cast<std::int64_t>(atStop.size()) + 8);
}

// The stop is set before Run is entered, and Run is called on the test's own thread, so the counts
// are final when it returns. A reset would reopen the port and raise the count of opens.
TEST_F(CollectionWorkerTest, AStopThatOvertookTheStartLeavesTheHardwareAlone) {
    SimulatedBench bench;
    bench.Connect(owner);
    const int opensBefore = bench.driver->Stats(bench.serial).opens;
    owner.RequestStop(false);

    CollectionWorker::Run(owner, outlet);
    EXPECT_EQ(bench.driver->Stats(bench.serial).opens, opensBefore);
    EXPECT_EQ(bench.driver->Stats(bench.serial).samplesServed, 0);
}

// Holds the worker inside its first Reset (at the resynchronisation byte)
// until the test has paused the run.
class GatedDriver : public SimulatedUsbDriver {
  public:
    int Write(UsbHandle handle, const void* data, std::size_t count, std::size_t& written) override {
        if (count == 1 && static_cast<const unsigned char*>(data)[0] == 0x81) {
            std::unique_lock lock(mutex);
            inReset = true;
            changed.notify_all();
            // Waiting lets go of the mutex, so the test can get in to open the gate. As open then
            // stays true, later resynchronisation bytes pass without stopping.
            changed.wait(lock, [&] { return open; });
        }
        return SimulatedUsbDriver::Write(handle, data, count, written);
    }
    void WaitInReset() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return inReset; });
    }
    void Open() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }

  private:
    std::mutex mutex;
    std::condition_variable changed;
    bool inReset = false;
    bool open = false;
};

TEST_F(CollectionWorkerTest, APauseDuringTheFirstResetWaitsForTheWorkerAndAddsNothing) {
    auto driver = std::make_shared<GatedDriver>();
    driver->AddController({});
    owner.AdoptLink(std::make_unique<DataCapture>(driver));
    StartRun();
    driver->WaitInReset();

    // Only a request, since StopWorker waits for the worker, which cannot finish while the gate is
    // shut; calling it before Open would hang the test.
    owner.RequestStop(false);
    EXPECT_TRUE(owner.WorkerRunning());
    driver->Open();
    owner.StopWorker(false);

    EXPECT_FALSE(owner.WorkerRunning());
    EXPECT_EQ(owner.DisplayCount(), 0);
    EXPECT_TRUE(owner.Errors().empty());
}

struct FailureCase {
    std::string name;
    std::string simulate;
    WorkerError::Fault fault;
    std::string text;
    int samplesKept;
    int readAhead = 1;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class CollectionWorkerFailure : public CollectionWorkerTest,
                                public testing::WithParamInterface<FailureCase> {};

TEST_P(CollectionWorkerFailure, ReportsOnceReleasesTheLinkAndKeepsTheSamples) {
    const auto& c = GetParam();
    SimulatedBench bench(SimulationConfig::Parse(c.simulate));
    bench.Connect(owner);
    owner.SetReadAhead(c.readAhead);
    StartRun();
    ASSERT_TRUE(Eventually([&] { return !owner.WorkerRunning(); }));

    const auto errors = owner.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].worker, WorkerError::Worker::Collection);
    EXPECT_EQ(errors[0].fault, c.fault);
    EXPECT_EQ(errors[0].caption, "Collection Error");
    EXPECT_EQ(errors[0].text, c.text);
    EXPECT_EQ(owner.Link(), nullptr);
    EXPECT_FALSE(owner.Collecting());
    EXPECT_EQ(owner.DisplaySamples(), bench.ExpectedCodes(static_cast<std::size_t>(c.samplesKept)));
    EXPECT_EQ(outlet.Codes(), owner.DisplaySamples()) << "the codes read before the failure go out too";
}

const std::string kReadText = "There was an error reading the data durring the collection.";
const std::string kResetText = "There was an error reseting device at start of collection.";

// The reset faults strike before any sample, so nothing is kept. With a read-ahead of 8, commands
// go out as 8 and then 4 at a time, 300 in all after 73 top-ups; sample 301 is therefore the first
// of a burst of four, and it must be kept although the three behind it never come.
INSTANTIATE_TEST_SUITE_P(
    Faults, CollectionWorkerFailure,
    testing::Values(
        FailureCase{"UnplugMidRun", "fault=unplug:300", WorkerError::Fault::ReadData, kReadText, 300},
        FailureCase{"GarbledReply", "fault=garbled", WorkerError::Fault::ReadData, kReadText, 0},
        FailureCase{"NoHello", "fault=hello:7", WorkerError::Fault::Reset, kResetText, 0},
        FailureCase{"ReopenFails", "fault=openfail:1", WorkerError::Fault::Reset, kResetText, 0},
        FailureCase{"UnplugMidBurst", "fault=unplug:301", WorkerError::Fault::ReadData, kReadText, 301, 8},
        FailureCase{"ShortReplyAhead", "fault=short", WorkerError::Fault::ReadData, kReadText, 0, 8},
        FailureCase{"LateReplyAhead", "fault=late", WorkerError::Fault::ReadData, kReadText, 0, 8}),
    [](const auto& info) { return info.param.name; });

TEST_F(CollectionWorkerTest, WithoutALinkReportsAResetFailure) {
    StartRun();
    ASSERT_TRUE(Eventually([&] { return !owner.WorkerRunning(); }));
    ASSERT_EQ(owner.Errors().size(), 1u);
    EXPECT_EQ(owner.Errors()[0].fault, WorkerError::Fault::Reset);
}

// A thousand Collect/Pause pairs with random short gaps, some stopping before
// the worker has even started: every pause waits for its worker, no sample
// lands after it, and no thread outlives the run.
TEST_F(CollectionWorkerTest, StartStopCyclesLeaveNoWorkerBehind) {
    SimulatedBench bench;
    bench.Connect(owner);
    const std::size_t threadsBefore = ThreadBaseline();
    std::mt19937 random(7);
    std::int32_t countAtStop = 0;
    for (int cycle = 0; cycle < 1000; ++cycle) {
        // Checked before the display is cleared, so a sample that landed after the last pause
        // still shows.
        ASSERT_EQ(owner.DisplayCount(), countAtStop) << "a sample arrived after the pause, cycle " << cycle;
        owner.WithDisplay([](SampleWindow& window) { window.Clear(); });
        StartRun();
        const auto gap = std::chrono::microseconds(random() % 300);
        // Gaps run from 0 to 299 microseconds; those up to 100 are not slept at all, so the stop
        // follows right on the start.
        if (gap.count() > 100) std::this_thread::sleep_for(gap);
        owner.StopWorker(false);
        ASSERT_FALSE(owner.WorkerRunning());
        countAtStop = owner.DisplayCount();
    }
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(owner.DisplayCount(), countAtStop);
    EXPECT_TRUE(owner.Errors().empty());
    EXPECT_TRUE(Eventually([&] { return ThreadCount() == threadsBefore; }));
}

// The controller pulled out at a random moment of a run, against a pause at
// another: whichever comes first, the run ends, at most one error is
// reported, a failed worker has released the link, and nothing hangs.
TEST_F(CollectionWorkerTest, UnplugRacingAPauseNeverHangs) {
    SimulatedBench bench;
    const std::size_t threadsBefore = ThreadBaseline();
    std::mt19937 random(11);
    std::size_t errorsSoFar = 0;
    for (int cycle = 0; cycle < 100; ++cycle) {
        bench.driver->Plug(bench.serial);
        bench.Connect(owner);
        StartRun();
        // The delay is drawn while the lambda is built, on the test's thread, so the generator is
        // never used by two threads at once.
        std::thread unplugger([&, delay = std::chrono::microseconds(random() % 500)] {
            std::this_thread::sleep_for(delay);
            bench.driver->Unplug(bench.serial);
        });
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 500));
        owner.StopWorker(false);
        // Joined before the assertions: a failed ASSERT returns from the test, and destroying a
        // thread that is still joinable ends the program.
        unplugger.join();
        ASSERT_FALSE(owner.WorkerRunning());
        // Errors add up over the cycles, so only the difference tells whether this one failed.
        // When the pause wins there is no new error, and nothing is asked of the link.
        const std::size_t errors = owner.Errors().size();
        ASSERT_LE(errors - errorsSoFar, 1u);
        if (errors > errorsSoFar) {
            EXPECT_EQ(owner.Link(), nullptr);
        }
        errorsSoFar = errors;
    }
    EXPECT_TRUE(Eventually([&] { return ThreadCount() == threadsBefore; }));
}

}  // namespace

}  // namespace tz4870
