/*
 * Runs LoggingWorker::Run against a simulated bench and checks the codes that reach the outlet,
 * the pauses taken and the state left in the owner. The owner supplies the link, the read-ahead
 * depth and the pauses, and collects the errors, while the outlet records what is sent out. RunLog
 * serves the runs that end by themselves, StartRun the one that the test stops from outside. A
 * completed run and a failed one both leave Logging set, but the failure also clears Collecting
 * and the link.
 */
#include <gtest/gtest.h>

#include "acquisition/LoggingWorker.h"
#include "tests/acquisition/WorkerTestOwner.h"

namespace tz4870 {

namespace {

using namespace std::chrono_literals;

class LoggingWorkerTest : public ::testing::Test {
  protected:
    void SetUp() override { bench.Connect(owner); }

    void StartRun(std::int32_t points, std::int32_t periodMs) {
        // The numbers are captured by value, because the lambda may still run after StartRun has
        // returned.
        owner.StartWorker(true,
                          [this, points, periodMs] { LoggingWorker::Run(owner, outlet, points, periodMs); });
    }

    SimulatedBench bench;
    WorkerTestOwner owner;
    RecordingOutlet outlet;
};

TEST_F(LoggingWorkerTest, ReadsThePointsInOrderSleepingThePeriodAfterEach) {
    owner.RunLog([&] { LoggingWorker::Run(owner, outlet, 5, 7); });

    EXPECT_EQ(outlet.Codes(), bench.ExpectedCodes(5));
    // Each code goes out before its pause, not a period late.
    EXPECT_EQ(outlet.BatchSizes(), std::vector<std::size_t>(5, 1));
    // Five points give five pauses, so the last point is followed by one too.
    EXPECT_EQ(owner.Sleeps(), std::vector<std::chrono::milliseconds>(5, 7ms));
    EXPECT_FALSE(owner.WorkerRunning());
    // The writer, not the worker, ends the run: it sees `logging` still set.
    EXPECT_TRUE(owner.Logging());
    EXPECT_TRUE(owner.Collecting());
    EXPECT_TRUE(owner.Errors().empty());
}

TEST_F(LoggingWorkerTest, ReadAheadAtPeriodZeroLogsEveryPointOnceAndAsksForNoMore) {
    owner.SetReadAhead(8);
    // 1001 is 125 * 8 + 1, so the last burst must shrink to a single command; full bursts would
    // have served 1008.
    owner.RunLog([&] { LoggingWorker::Run(owner, outlet, 1001, 0); });

    EXPECT_EQ(outlet.Codes(), bench.ExpectedCodes(1001));
    EXPECT_EQ(bench.driver->Stats(bench.serial).samplesServed, 1001);
    EXPECT_TRUE(owner.Errors().empty());
}

// Samples taken ahead would be converted when their command arrived, not a
// period apart: with a period every point is asked for after the pause.
TEST(LoggingWorkerPacing, APeriodSendsEachCommandAfterItsPauseWhateverTheReadAhead) {
    class PacingOwner : public WorkerTestOwner {
      public:
        explicit PacingOwner(const SimulatedBench& bench) : bench(bench) {}
        // Notes how many samples were served when the pause begins, then hands over to the base
        // class, whose answer still decides whether the run goes on.
        bool PauseUnlessStopped(std::chrono::milliseconds duration) override {
            servedAtSleep.push_back(bench.driver->Stats(bench.serial).samplesServed);
            return WorkerTestOwner::PauseUnlessStopped(duration);
        }
        const SimulatedBench& bench;
        std::vector<std::int64_t> servedAtSleep;
    };
    SimulatedBench bench;
    PacingOwner owner(bench);
    bench.Connect(owner);
    RecordingOutlet outlet;
    owner.SetReadAhead(8);
    owner.RunLog([&] { LoggingWorker::Run(owner, outlet, 5, 20); });

    EXPECT_EQ(outlet.Codes(), bench.ExpectedCodes(5));
    // Commands sent ahead would show at the first pause as more than one sample served.
    EXPECT_EQ(owner.servedAtSleep, (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
}

TEST_F(LoggingWorkerTest, CancelWithCommandsInFlightLeavesTheLinkClean) {
    owner.SetReadAhead(8);
    // A million points without a pause keep the worker busy until it is stopped.
    StartRun(1000000, 0);
    ASSERT_TRUE(Eventually([&] { return outlet.Codes().size() >= 4; }));

    owner.StopWorker(true);
    const auto codes = outlet.Codes();
    // How many codes got out varies from run to run, so the check is that they form an unbroken
    // start of the sequence.
    EXPECT_EQ(codes, bench.ExpectedCodes(codes.size()));
    ASSERT_NE(owner.Link(), nullptr);
    EXPECT_EQ(owner.Link()->Identify().first, L"TZ48010C-2");
}

TEST_F(LoggingWorkerTest, ZeroPointsResetsTheControllerAndReadsNothing) {
    // Connect has already opened the device, so the reset shows as one open more than this count.
    const int opensBefore = bench.driver->Stats(bench.serial).opens;
    owner.RunLog([&] { LoggingWorker::Run(owner, outlet, 0, 100); });

    EXPECT_EQ(bench.driver->Stats(bench.serial).opens, opensBefore + 1);
    EXPECT_EQ(bench.driver->Stats(bench.serial).samplesServed, 0);
    EXPECT_TRUE(outlet.Codes().empty());
    EXPECT_TRUE(owner.Sleeps().empty());
    EXPECT_FALSE(owner.WorkerRunning());
}

TEST(LoggingWorkerFailure, AnUnplugReportsReleasesTheLinkAndLeavesTheRunToBeEnded) {
    SimulatedBench bench(SimulationConfig::Parse("fault=unplug:50"));
    WorkerTestOwner owner;
    bench.Connect(owner);
    RecordingOutlet outlet;

    owner.RunLog([&] { LoggingWorker::Run(owner, outlet, 100, 0); });

    ASSERT_EQ(owner.Errors().size(), 1u);
    EXPECT_EQ(owner.Errors()[0].worker, WorkerError::Worker::Logging);
    EXPECT_EQ(owner.Errors()[0].text, "There was an error reading the data durring the collection.");
    EXPECT_EQ(owner.Link(), nullptr);
    EXPECT_FALSE(owner.Collecting());
    EXPECT_FALSE(owner.WorkerRunning());
    EXPECT_TRUE(owner.Logging());
    // The 50 codes read before the unplug must still reach the outlet.
    EXPECT_EQ(outlet.Codes(), bench.ExpectedCodes(50));
}

}  // namespace

}  // namespace tz4870
