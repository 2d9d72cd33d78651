#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/DataCapture.h"
#include "acquisition/Exceptions.h"
#include "datafiles/DataFileHeader.h"
#include "session/CaptureSession.h"
#include "sim/SimulatedUsbDriver.h"

namespace tz4870 {

namespace {

using namespace std::chrono_literals;

class KeptErrors : public WorkerErrorSink {
  public:
    void OnWorkerError(const WorkerError& error) noexcept override {
        std::lock_guard lock(mutex);
        errors.push_back(error);
    }
    std::vector<WorkerError> Errors() {
        std::lock_guard lock(mutex);
        return errors;
    }

  private:
    std::mutex mutex;
    std::vector<WorkerError> errors;
};

template <typename Condition>
bool WaitUntil(Condition condition) {
    for (int i = 0; i < 2000 && !condition(); ++i) std::this_thread::sleep_for(5ms);
    return condition();
}

SimulationConfig Board(const char* part) {
    SimulationConfig config;
    config.part = part;
    return config;
}

std::vector<std::string> Lines(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// One session on an in-process simulated controller.
struct SessionBench : ::testing::Test {
    std::shared_ptr<SimulatedUsbDriver> driver = std::make_shared<SimulatedUsbDriver>();
    KeptErrors errors;
    std::optional<CaptureSession> session;
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("tz4870-session-" + std::to_string(::getpid()) + "-" +
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());

    void SetUp() override { std::filesystem::create_directories(folder); }
    void TearDown() override {
        session.reset();
        std::filesystem::remove_all(folder);
    }
    CaptureSession& Open() {
        session.emplace(driver, errors);
        return *session;
    }
};

TEST_F(SessionBench, ALinkHandsItsBoardToTheSession) {
    driver->AddController(Board("TZ48016C-6"));
    CaptureSession& s = Open();
    EXPECT_EQ(s.Board().partName, L"NoDevice") << "before any link, the 12-bit default";
    EXPECT_EQ(s.Board().resolutionBits, 12);

    s.OpenLink(false);
    ASSERT_TRUE(s.HasLink());
    EXPECT_EQ(s.Board().partName, L"TZ48016C-6");
    EXPECT_EQ(s.Board().resolutionBits, 16);
    EXPECT_DOUBLE_EQ(s.Board().spanFactor, 5.0);
    EXPECT_DOUBLE_EQ(s.Board().DefaultRefVoltage(), 4.096);

    // The board stays known after the link has gone, for the display scale.
    s.ReleaseLink();
    EXPECT_FALSE(s.HasLink());
    EXPECT_EQ(s.Board().resolutionBits, 16);
}

// The idle search runs beside its caller; what it finds is handed over once,
// by TakeFoundLink or by the next search of the caller's own.
TEST_F(SessionBench, TheBackgroundSearchHandsOverWhatItFoundOnce) {
    CaptureSession& s = Open();
    s.StartSearch();
    ASSERT_TRUE(WaitUntil([&] { return !s.Searching(); }));
    EXPECT_EQ(s.TakeFoundLink(), nullptr) << "no controller yet";

    driver->AddController(Board("TZ48016C-6"));
    s.StartSearch();
    ASSERT_TRUE(WaitUntil([&] { return !s.Searching(); }));
    std::unique_ptr<DataCapture> found = s.TakeFoundLink();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(s.TakeFoundLink(), nullptr);
    s.Adopt(std::move(found));
    EXPECT_EQ(s.Board().partName, L"TZ48016C-6");
    s.StartSearch();
    EXPECT_FALSE(s.Searching()) << "a session with a link does not search";

    s.ReleaseLink();
    s.StartSearch();
    s.OpenLink(true);
    EXPECT_TRUE(s.HasLink());
    EXPECT_FALSE(s.Searching());
    EXPECT_EQ(s.TakeFoundLink(), nullptr) << "the caller's own search took what the background one found";
}

TEST_F(SessionBench, NoControllerIsTheLinksOwnError) {
    CaptureSession& s = Open();
    EXPECT_THROW(s.OpenLink(true), NoControllerException);
    EXPECT_FALSE(s.HasLink());
}

TEST_F(SessionBench, CollectionFillsTheSnapshotUntilStopped) {
    driver->AddController(Board("TZ48010C-2"));
    CaptureSession& s = Open();
    s.OpenLink(true);
    s.StartCollection();
    ASSERT_TRUE(WaitUntil([&] { return s.Snapshot().count >= 200; }));
    s.Stop(1ms);
    EXPECT_FALSE(s.workerRunning);

    const DisplaySnapshot snapshot = s.Snapshot();
    EXPECT_EQ(static_cast<std::int32_t>(snapshot.samples.size()), snapshot.count);
    EXPECT_NEAR(snapshot.mean, 2048, 8);
    EXPECT_TRUE(s.HasLink()) << "a paused collection keeps its link";

    s.ClearDisplay();
    EXPECT_EQ(s.Snapshot().count, 0);
    EXPECT_TRUE(errors.Errors().empty());
}

TEST_F(SessionBench, AnUnplugReachesTheSinkAndReleasesTheLink) {
    SimulationConfig config = Board("TZ48010C-2");
    config.faults.unplugAfter = 50;
    driver->AddController(config);
    CaptureSession& s = Open();
    s.OpenLink(true);
    s.StartCollection();
    ASSERT_TRUE(WaitUntil([&] { return !s.workerRunning; }));
    ASSERT_EQ(errors.Errors().size(), 1u);
    EXPECT_EQ(errors.Errors()[0].caption, "Collection Error");
    EXPECT_FALSE(s.HasLink());
}

TEST_F(SessionBench, ABoardExchangedBehindTheLinkDropsIt) {
    const std::string first = driver->AddController(Board("TZ48010C-2"));
    CaptureSession& s = Open();
    s.OpenLink(true);
    s.DropLinkUnlessSameBoard();
    EXPECT_TRUE(s.HasLink()) << "the same board keeps its link";
    s.DropLinkUnlessPresent();
    EXPECT_TRUE(s.HasLink());

    driver->Unplug(first);
    s.DropLinkUnlessPresent();
    EXPECT_FALSE(s.HasLink());
}

TEST_F(SessionBench, ALogRunEndsWithEveryPointAndEnd) {
    driver->AddController(Board("TZ48010C-2"));
    CaptureSession& s = Open();
    s.OpenLink(true);
    const auto path = folder / "run.adc";
    s.StartLog(path, DataFileHeader::ForLog(s.Board().partName, 12, 4.096, 1.0, 300), 0);
    while (s.AdvanceLog() != LogRun::Tick::Ended) std::this_thread::sleep_for(1ms);

    const auto lines = Lines(path);
    ASSERT_EQ(lines.size(), 5u + 300u + 1u);
    EXPECT_EQ(lines.back(), "END\r");
    EXPECT_EQ(s.CurrentLogRun().PointsWritten(), 300);
}

TEST_F(SessionBench, StoppingALogKeepsWhatWasReadWithoutEnd) {
    driver->AddController(Board("TZ48010C-2"));
    CaptureSession& s = Open();
    s.OpenLink(true);
    const auto path = folder / "cut.adc";
    s.StartLog(path, DataFileHeader::ForLog(s.Board().partName, 12, 4.096, 1.0, 5000000), 0);
    ASSERT_TRUE(WaitUntil([&] {
        s.AdvanceLog();
        return s.CurrentLogRun().PointsWritten() > 100;
    }));
    s.Stop(1ms);

    const auto lines = Lines(path);
    EXPECT_EQ(static_cast<std::int64_t>(lines.size()) - 5, s.CurrentLogRun().PointsWritten());
    EXPECT_NE(lines.back(), "END\r");
    EXPECT_FALSE(s.CurrentLogRun().Active());
}

}  // namespace

}  // namespace tz4870
