#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <thread>

#include "acquisition/LoggingWorker.h"
#include "session/CodeSinks.h"
#include "tests/acquisition/WorkerTestOwner.h"
#include "tests/session/RecordingSink.h"

namespace tz4870 {

namespace {

using namespace std::chrono_literals;

constexpr std::size_t kCodeBytes = sizeof(std::int32_t) + sizeof(std::int64_t);

RunInfo NamedRun(const char* id) {
    RunInfo run;
    run.id = id;
    return run;
}

// Hands `count` codes, counting up from `from`, to the sinks in batches of
// `size`.
void Produce(CodeSinks& sinks, int from, int count, int size) {
    for (int done = 0; done < count; done += size) {
        std::vector<std::int32_t> codes(static_cast<std::size_t>(std::min(size, count - done)));
        std::iota(codes.begin(), codes.end(), from + done);
        std::vector<std::int64_t> stamps(codes.begin(), codes.end());
        sinks.Deliver(codes, stamps);
    }
}

// An optional sink that stalls costs the producer nothing: its queue drops
// the oldest batches, counts them, and the sink sees the gap in `first`,
// then the run's end; a second sink beside it misses nothing.
TEST(CodeSinks, AStalledSinkDropsItsOldestBatchesAndCountsThemWhileTheOthersGetAll) {
    CodeSinks sinks;
    auto stalled = std::make_shared<RecordingSink>();
    auto healthy = std::make_shared<RecordingSink>();
    auto stalledChannel = sinks.Attach(stalled, 10 * 100 * kCodeBytes);
    sinks.Attach(healthy);
    stalled->Hold(true);

    sinks.StartRun(NamedRun("r1"));
    Produce(sinks, 0, 100, 100);
    stalled->WaitForTake();
    // Room for 10 batches of 100: of these 20, the oldest 10 go.
    Produce(sinks, 100, 2000, 100);
    sinks.EndRun({});
    EXPECT_EQ(stalledChannel->DroppedBatches(), 10);
    EXPECT_EQ(stalledChannel->DroppedCodes(), 1000);
    stalled->Hold(false);
    stalled->WaitForEnds(1);
    healthy->WaitForEnds(1);

    std::vector<std::int64_t> firsts{0};
    for (int first = 1100; first < 2100; first += 100) firsts.push_back(first);
    EXPECT_EQ(stalled->Firsts(), firsts);
    EXPECT_EQ(stalled->Events(), (std::vector<std::string>{"start r1", "end r1"}));
    EXPECT_EQ(stalled->Ends()[0].codes, 2100);
    std::vector<std::int32_t> all(2100);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(healthy->Codes(), all);
}

// The log's queue never drops: a producer facing a full one waits until the
// sink makes room, so a sink far slower than the worker still receives
// every code once, in order; a release (a stop) ends such a wait at once.
class WaitingQueue : public ::testing::Test {
  protected:
    void SetUp() override {
        bench.Connect(owner);
        channel = sinks.Attach(slow, 16 * kCodeBytes, SinkQueue::Overflow::Wait);
        slow->Hold(true);
    }

    SimulatedBench bench;
    WorkerTestOwner owner;
    CodeSinks sinks;
    std::shared_ptr<RecordingSink> slow = std::make_shared<RecordingSink>();
    std::shared_ptr<SinkChannel> channel;
};

TEST_F(WaitingQueue, GivesASlowSinkEveryCodeOfAWorker) {
    owner.StartWorker(true, [&] { LoggingWorker::Run(owner, sinks, 3000, 0); });
    slow->WaitForTake();
    std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(owner.WorkerRunning()) << "held by the full queue";
    slow->Hold(false);
    owner.JoinWorker();
    sinks.Detach(channel);
    EXPECT_EQ(slow->Codes(), bench.ExpectedCodes(3000));
    EXPECT_EQ(channel->DroppedBatches(), 0);
}

TEST_F(WaitingQueue, AReleaseEndsTheWaitOfAWorkerStopped) {
    owner.StartWorker(true, [&] { LoggingWorker::Run(owner, sinks, 1000000, 0); });
    slow->WaitForTake();
    std::this_thread::sleep_for(5ms);
    channel->Release();
    owner.StopWorker(true);
    EXPECT_FALSE(owner.WorkerRunning());
    slow->Hold(false);
    sinks.Detach(channel);
    const auto codes = slow->Codes();
    EXPECT_EQ(codes, bench.ExpectedCodes(codes.size())) << "what was queued, in order";
}

// A sink that gives up (its file failed) is delivered nothing more and holds
// nobody, not even through a waiting queue; the others go on.
TEST(CodeSinks, ASinkThatGivesUpHoldsNobody) {
    CodeSinks sinks;
    auto failing = std::make_shared<RecordingSink>();
    auto other = std::make_shared<RecordingSink>();
    failing->RefuseFromNowOn();
    auto channel = sinks.Attach(failing, 2 * 10 * kCodeBytes, SinkQueue::Overflow::Wait);
    sinks.Attach(other);
    sinks.StartRun(NamedRun("r"));
    Produce(sinks, 0, 1000, 10);
    sinks.EndRun({});
    other->WaitForEnds(1);
    EXPECT_TRUE(channel->GaveUp());
    EXPECT_EQ(failing->Firsts(), std::vector<std::int64_t>{0});
    EXPECT_EQ(other->Codes().size(), 1000u);
}

// A sink attached while a run goes on hears of that run first; one
// detached hears of nothing after.
TEST(CodeSinks, ASinkAttachedMidRunIsToldOfItsStartAndADetachedOneOfNothing) {
    CodeSinks sinks;
    auto early = std::make_shared<RecordingSink>();
    auto earlyChannel = sinks.Attach(early);
    sinks.StartRun(NamedRun("a"));
    Produce(sinks, 0, 10, 10);
    auto late = std::make_shared<RecordingSink>();
    sinks.Attach(late);
    sinks.Detach(earlyChannel);
    Produce(sinks, 10, 10, 10);
    sinks.EndRun({});
    late->WaitForEnds(1);
    EXPECT_EQ(late->Events(), (std::vector<std::string>{"start a", "end a"}));
    EXPECT_EQ(late->Firsts(), std::vector<std::int64_t>{10});
    EXPECT_EQ(early->Events(), std::vector<std::string>{"start a"});
    EXPECT_EQ(early->Codes().size(), 10u);
}

}  // namespace

}  // namespace tz4870
