#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "acquisition/CollectionWorker.h"
#include "acquisition/HostClock.h"
#include "acquisition/LoggingWorker.h"
#include "tests/acquisition/WorkerTestOwner.h"

namespace tz4870 {

namespace {

using namespace std::chrono_literals;

// The stamps travel with their samples through the ring: a stamp paired with
// the wrong code would put the wrong time on every sample once the window
// has wrapped.
TEST(SampleStamps, FollowTheirSamplesThroughTheRing) {
    SampleWindow window;
    window.SetCapacity(4);
    for (int i = 1; i <= 6; ++i) window.AddSample(i, 1000 + i);
    window.AddSample(7);
    EXPECT_EQ(window.CopySamples(), (std::vector<std::int32_t>{4, 5, 6, 7}));
    EXPECT_EQ(window.CopyStamps(), (std::vector<std::int64_t>{1004, 1005, 1006, SampleWindow::kNoStamp}));
    window.Clear();
    EXPECT_TRUE(window.CopyStamps().empty());
}

struct WorkerCase {
    const char* name;
    // Runs the worker on the owner until it has read `count` samples, and
    // returns them in a window.
    std::function<SampleWindow(WorkerTestOwner&, int count)> run;
};

class WorkerStamps : public ::testing::TestWithParam<WorkerCase> {};

// Every sample a worker reads gets the host's monotonic time of its arrival:
// in order, none missing, all within the run.
TEST_P(WorkerStamps, StampEachSampleInOrderWithinTheRun) {
    SimulatedBench bench;
    WorkerTestOwner owner;
    bench.Connect(owner);
    const std::int64_t before = HostNowNs();
    const SampleWindow window = GetParam().run(owner, 300);
    const std::int64_t after = HostNowNs();

    const auto samples = window.CopySamples();
    const auto stamps = window.CopyStamps();
    ASSERT_GE(samples.size(), 300u);
    ASSERT_EQ(stamps.size(), samples.size());
    EXPECT_EQ(samples, bench.ExpectedCodes(samples.size()));
    EXPECT_GE(stamps.front(), before);
    EXPECT_LE(stamps.back(), after);
    for (std::size_t i = 1; i < stamps.size(); ++i) ASSERT_LE(stamps[i - 1], stamps[i]) << "at " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Workers, WorkerStamps,
    ::testing::Values(WorkerCase{"Collection",
                                 [](WorkerTestOwner& owner, int count) {
                                     owner.WithDisplay(
                                         [](SampleWindow& window) { window.SetCapacity(30000); });
                                     RecordingOutlet outlet;
                                     owner.StartWorker(false, [&] { CollectionWorker::Run(owner, outlet); });
                                     EXPECT_TRUE(Eventually([&] { return owner.DisplayCount() >= count; }));
                                     owner.StopWorker(false);
                                     return owner.DisplayCopy();
                                 }},
                      WorkerCase{"Logging",
                                 [](WorkerTestOwner& owner, int count) {
                                     RecordingOutlet outlet;
                                     owner.RunLog([&] { LoggingWorker::Run(owner, outlet, count, 0); });
                                     SampleWindow window;
                                     window.SetCapacity(30000);
                                     const auto codes = outlet.Codes();
                                     const auto stamps = outlet.Stamps();
                                     for (std::size_t i = 0; i < codes.size(); ++i)
                                         window.AddSample(codes[i], stamps[i]);
                                     return window;
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace tz4870
