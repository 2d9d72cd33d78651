/*
 * Drives a CaptureSession from end to end against simulated USB controllers and compares what
 * comes out of it, whether snapshots, log files, acquired codes or sink records, with what the
 * controller served. A test adds a controller to a driver, builds a session on it, opens a link
 * and then starts a run. Collections, logs and searches go on in the session's own threads, so the
 * tests poll with WaitUntil and stop the run before they compare exact contents. The fixture owns
 * a driver, an error sink, a session and a folder, but several tests build their own session on a
 * SimulatedBench, whose ExpectedCodes gives the codes to compare with.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/DataCapture.h"
#include "acquisition/Exceptions.h"
#include "acquisition/HostClock.h"
#include "datafiles/DataFileHeader.h"
#include "session/CaptureSession.h"
#include "sim/SimulatedUsbDriver.h"
#include "tests/acquisition/WorkerTestOwner.h"
#include "tests/session/RecordingSink.h"

namespace tz4870 {

namespace {

using namespace std::chrono_literals;

// Keeps the reported errors for the test to look at later. The mutex is needed because a worker
// may report while the test's thread reads the list.
class KeptErrors : public WorkerErrorSink {
  public:
    // As the override is noexcept, an exception from the lock or from push_back would end the
    // whole test process rather than fail one test.
    void OnWorkerError(const WorkerError& error) noexcept override {
        std::lock_guard lock(mutex);
        errors.push_back(error);
    }
    // Returns a copy taken under the lock, so the caller can index or iterate over it while
    // further errors arrive.
    std::vector<WorkerError> Errors() {
        std::lock_guard lock(mutex);
        return errors;
    }

  private:
    std::mutex mutex;
    std::vector<WorkerError> errors;
};

// Polls for 2000 rounds of 5 ms, so it gives up after about 10 s and returns false. The condition
// is evaluated once more for the result, even right after it ended the loop: it has to stay true
// once met, and one with side effects must bear the extra call.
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

// Binary mode and a split at "\n" alone leave the "\r" of each CRLF on its line, which is why the
// tests look for "END\r". A file that cannot be opened gives an empty list, so callers of back()
// need a file with content.
std::vector<std::string> Lines(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// One session on an in-process simulated controller.
struct SessionBench : ::testing::Test {
    std::shared_ptr<SimulatedUsbDriver> driver = std::make_shared<SimulatedUsbDriver>();
    // Declared before the session, as the driver is, so that both outlive it: members are
    // destroyed in reverse order and the session's threads may still report while it ends.
    KeptErrors errors;
    std::optional<CaptureSession> session;
    // The process number and the test's name keep test processes that run at the same time out of
    // each other's files.
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("tz4870-session-" + std::to_string(::getpid()) + "-" +
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());

    void SetUp() override { std::filesystem::create_directories(folder); }
    void TearDown() override {
        // The session has to end before its folder is removed, because a log still running would
        // go on writing there.
        session.reset();
        std::filesystem::remove_all(folder);
    }
    CaptureSession& Open() {
        // The session is built on request and not in SetUp, so tests that bring their own bench
        // leave this one empty. A second Open would destroy the first session and leave references
        // to it dangling.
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
    // These values follow from the part name alone: the simulated board was given nothing else,
    // and the session held the 12-bit default a moment ago.
    EXPECT_EQ(s.Board().resolutionBits, 16);
    EXPECT_DOUBLE_EQ(s.Board().spanFactor, 5.0);
    EXPECT_DOUBLE_EQ(s.Board().DefaultRefVoltage(), 4.096);

    // The board stays known after the link has gone, for the display scale.
    s.CloseLink();
    EXPECT_FALSE(s.HasLink());
    EXPECT_EQ(s.Board().resolutionBits, 16);
}

// Pause right after Collect, while the worker's reset waits for a controller
// that greets only on its third attempt (seconds on the real clock): the
// stop ends the wait, the reset sends nothing more, no error is reported and
// the link stays the session's.
TEST(SessionOnTheRealClock, PauseDuringTheResetEndsItsWaitAtOnce) {
    // With real time the wait for the greeting lasts long enough for StopCollection to fall inside
    // it.
    auto driver = std::make_shared<SimulatedUsbDriver>(SimClock::Mode::Real);
    SimulationConfig late = Board("TZ48016C-6");
    // Attempts count from 0 here: 0 and 1 stay unanswered and 2, the third, is greeted.
    late.faults.helloAttempt = 2;
    const std::string serial = driver->AddController(late);
    KeptErrors errors;
    CaptureSession session(driver, errors);
    session.OpenLink(true);
    session.StartCollection();
    // The first resync block shows that the worker is inside its reset. Stopping before that would
    // test a worker that had not begun.
    ASSERT_TRUE(WaitUntil([&] { return driver->Stats(serial).resyncBlocks > 0; }));
    session.StopCollection();
    EXPECT_LT(driver->Stats(serial).resyncBlocks, 34) << "the reset went on to its second attempt";
    EXPECT_TRUE(errors.Errors().empty());
    EXPECT_TRUE(session.HasLink());
    // The stop came before the reset was over, so no sample can have reached the display.
    EXPECT_EQ(session.Snapshot().count, 0);
}

// The board is read from any thread (a script's property, the window while a
// check beside it takes up a new link) while the session's thread replaces it.
TEST_F(SessionBench, TheBoardMayBeReadFromAnyThreadWhileALinkIsTakenUp) {
    driver->AddController(Board("TZ48016C-6"));
    CaptureSession& s = Open();
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            // Takes a whole copy, so the checks below look at one board even if the session's
            // thread replaces it in between.
            const BoardInfo board = s.Board();
            // 12 is the default before the first link, 16 the linked part and 20 the recording
            // shown at the end of a round. Any other number would be a board read while half
            // replaced.
            EXPECT_TRUE(board.resolutionBits == 12 || board.resolutionBits == 16 ||
                        board.resolutionBits == 20);
        }
    });
    for (int round = 0; round < 50; ++round) {
        // A promise can be set once, so each round needs its own. The check hands over a null
        // exception_ptr when it succeeded.
        std::promise<std::exception_ptr> checked;
        s.CheckLinkBeside(round % 2 == 0, [&](std::exception_ptr failure) { checked.set_value(failure); });
        EXPECT_EQ(checked.get_future().get(), nullptr);
        // The future can be ready while the check's thread is still inside set_value. Joining here
        // keeps the promise, which the callback holds by reference, alive until that thread is
        // done with it.
        s.JoinLinkCheck();
        EXPECT_EQ(s.Board().partName, L"TZ48016C-6");
        // Closing a link leaves the board as it was, so without this 20-bit recording the rounds
        // after the first would replace a 16-bit board by an equal one and the reader could notice
        // nothing.
        s.ShowRecording(BoardInfo{L"TZ48078C-1", 14, 20, 2.0});
        s.CloseLink();
    }
    done = true;
    // The reader uses the session by reference, so it must be joined before TearDown destroys the
    // session.
    reader.join();
}

// The idle search runs beside its caller; what it finds is handed over once,
// by TakeFoundLink or by the next search of the caller's own.
TEST_F(SessionBench, TheBackgroundSearchHandsOverWhatItFoundOnce) {
    CaptureSession& s = Open();
    s.StartSearch();
    ASSERT_TRUE(WaitUntil([&] { return !s.Searching(); }));
    // A search that finds nothing ends quietly: there is a null link to take and no exception.
    EXPECT_EQ(s.TakeFoundLink(), nullptr) << "no controller yet";

    driver->AddController(Board("TZ48016C-6"));
    s.StartSearch();
    ASSERT_TRUE(WaitUntil([&] { return !s.Searching(); }));
    // Ownership passes to the caller with the unique_ptr, so a second call has nothing left to
    // give.
    std::unique_ptr<DataCapture> found = s.TakeFoundLink();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(s.TakeFoundLink(), nullptr);
    // Adopt moves the link into the session, which takes over its board just as it does after
    // OpenLink.
    s.Adopt(std::move(found));
    EXPECT_EQ(s.Board().partName, L"TZ48016C-6");
    s.StartSearch();
    EXPECT_FALSE(s.Searching()) << "a session with a link does not search";

    s.CloseLink();
    s.StartSearch();
    // The background search may still be running or may already hold the controller at this point.
    // Either way OpenLink has to end up with the link, with no search going on and nothing left to
    // take.
    s.OpenLink(true);
    EXPECT_TRUE(s.HasLink());
    EXPECT_FALSE(s.Searching());
    EXPECT_EQ(s.TakeFoundLink(), nullptr) << "the caller's own search took what the background one found";
}

TEST_F(SessionBench, NoControllerIsTheLinksOwnError) {
    CaptureSession& s = Open();
    // No controller was added to the driver, so the failure is thrown to the caller as its own
    // exception type.
    EXPECT_THROW(s.OpenLink(true), NoControllerException);
    EXPECT_FALSE(s.HasLink());
}

TEST_F(SessionBench, CollectionFillsTheSnapshotUntilStopped) {
    driver->AddController(Board("TZ48010C-2"));
    CaptureSession& s = Open();
    s.OpenLink(true);
    s.StartCollection();
    ASSERT_TRUE(WaitUntil([&] { return s.Snapshot().count >= 200; }));
    // Stopping first makes the snapshot below final: nothing is added between the calls that read
    // it.
    s.Stop();
    EXPECT_FALSE(s.WorkerRunning());

    const DisplaySnapshot snapshot = s.Snapshot();
    EXPECT_EQ(static_cast<std::int32_t>(snapshot.samples.size()), snapshot.count);
    // The simulated input rests at mid-scale: 12 bits give 4096 codes, half of which is 2048, and
    // the mean may lie up to 8 codes away.
    EXPECT_NEAR(snapshot.mean, 2048, 8);
    EXPECT_TRUE(s.HasLink()) << "a paused collection keeps its link";

    s.ClearDisplay();
    EXPECT_EQ(s.Snapshot().count, 0);
    EXPECT_TRUE(errors.Errors().empty());
}

TEST_F(SessionBench, AnUnplugReachesTheSinkAndReleasesTheLink) {
    SimulationConfig config = Board("TZ48010C-2");
    // The controller disappears after 50 samples, so the worker fails in the middle of reading and
    // not while the link is opened.
    config.faults.unplugAfter = 50;
    driver->AddController(config);
    CaptureSession& s = Open();
    s.OpenLink(true);
    s.StartCollection();
    // Waits for the worker and not for the error, so the size check below also demands that the
    // error is reported before the worker counts as stopped.
    ASSERT_TRUE(WaitUntil([&] { return !s.WorkerRunning(); }));
    ASSERT_EQ(errors.Errors().size(), 1u);
    EXPECT_EQ(errors.Errors()[0].caption, "Collection Error");
    EXPECT_FALSE(s.HasLink());
}

// Both checks must leave a link alone while its controller still answers. Once that controller is
// unplugged, the presence check gives the link up.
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
    // The header carries the number of points, 300, and the last argument is the period, where 0
    // reads without a pause. AdvanceLog then plays the timer until the run says that it has ended.
    s.StartLog(path, DataFileHeader::ForLog(s.Board().partName, 12, 4.096, 1.0, 300), 0);
    while (s.AdvanceLog() != LogRun::Tick::Ended) std::this_thread::sleep_for(1ms);

    const auto lines = Lines(path);
    // Five header lines, one line for each of the 300 points, and END.
    ASSERT_EQ(lines.size(), 5u + 300u + 1u);
    EXPECT_EQ(lines.back(), "END\r");
    EXPECT_EQ(s.CurrentLogRun().PointsWritten(), 300);
}

TEST_F(SessionBench, StoppingALogKeepsWhatWasReadWithoutEnd) {
    driver->AddController(Board("TZ48010C-2"));
    CaptureSession& s = Open();
    s.OpenLink(true);
    const auto path = folder / "cut.adc";
    // Five million points are far more than the test waits for, so the run is certain to be cut by
    // Stop.
    s.StartLog(path, DataFileHeader::ForLog(s.Board().partName, 12, 4.096, 1.0, 5000000), 0);
    // The condition ticks the log itself, as no timer does it here.
    ASSERT_TRUE(WaitUntil([&] {
        s.AdvanceLog();
        return s.CurrentLogRun().PointsWritten() > 100;
    }));
    s.Stop();

    const auto lines = Lines(path);
    // Without the five header lines, the file holds as many lines as the run counted, including
    // the points written while Stop was ending the run.
    EXPECT_EQ(static_cast<std::int64_t>(lines.size()) - 5, s.CurrentLogRun().PointsWritten());
    EXPECT_NE(lines.back(), "END\r");
    EXPECT_FALSE(s.CurrentLogRun().Active());
}

// Every kind of run hands its codes to an attached sink: the same codes the
// display, the file or the caller got, in order, between the run's start
// (saying what run and board it is) and its end.
TEST_F(SessionBench, EveryRunHandsItsCodesToAnAttachedSink) {
    const std::string serial = driver->AddController(Board("TZ48016C-6"));
    CaptureSession& s = Open();
    auto sink = std::make_shared<RecordingSink>();
    // Attached before the first run, so the sink hears the start of all three. The channel is kept
    // to detach it later.
    auto channel = s.Sinks().Attach(sink);
    s.OpenLink(true);
    // The display has to hold the whole collection: had it dropped its oldest samples, the
    // snapshot would lack codes that the sink received and the comparison would fail.
    s.SetDisplayCapacity(30000);

    s.StartCollection();
    ASSERT_TRUE(WaitUntil([&] { return s.Snapshot().count >= 200; }));
    s.StopCollection();
    const auto shown = s.Snapshot().samples;

    const auto path = folder / "run.adc";
    s.StartLog(path, DataFileHeader::ForLog(s.Board().partName, 16, 4.096, 5.0, 300), 0);
    while (s.AdvanceLog() != LogRun::Tick::Ended) std::this_thread::sleep_for(1ms);
    const AcquiredCodes acquired = s.Acquire(50);
    // Detaching before the records are read lets the codes still queued reach the sink first.
    s.Sinks().Detach(channel);

    const auto runs = sink->Runs();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].kind, RunInfo::Kind::Collection);
    EXPECT_EQ(runs[1].kind, RunInfo::Kind::Log);
    EXPECT_EQ(runs[1].announced, 300);
    EXPECT_EQ(runs[2].kind, RunInfo::Kind::Capture);
    for (const RunInfo& run : runs) {
        EXPECT_EQ(run.part, "TZ48016C-6");
        EXPECT_EQ(run.bits, 16);
        EXPECT_EQ(run.serial, serial);
        // The id differs from run to run, so its length alone is compared, with the 20 characters
        // of the sample.
        EXPECT_EQ(run.id.size(), std::string("20270103T112300.123Z").size()) << run.id;
    }
    const auto ends = sink->Ends();
    ASSERT_EQ(ends.size(), 3u);
    // The expected order is that of the runs: the collection's codes from the display, then 300
    // read back from the file, then the 50 that Acquire returned.
    std::vector<std::int32_t> expected = shown;
    const auto lines = Lines(path);
    ASSERT_EQ(lines.size(), 5u + 300u + 1u);
    // Skips the five header lines and the END at the back; stoi stops at the "\r" that Lines
    // leaves on each code.
    for (auto line = lines.begin() + 5; line != lines.end() - 1; ++line) expected.push_back(std::stoi(*line));
    expected.insert(expected.end(), acquired.codes.begin(), acquired.codes.end());
    EXPECT_EQ(sink->Codes(), expected);
    EXPECT_EQ(ends[0].codes, static_cast<std::int64_t>(shown.size()));
    EXPECT_EQ(ends[1].codes, 300);
    EXPECT_EQ(ends[2].codes, 50);
    for (const RunEnd& end : ends) EXPECT_EQ(end.kind, RunEnd::Kind::Complete);
}

// The idle poll lets its ticks pass while the last search found nothing on
// the bus, but a device event searches at once.
TEST_F(SessionBench, TheIdlePollPausesWhileNothingIsThereUnlessADeviceArrives) {
    CaptureSession& s = Open();
    // False stands for an ordinary tick and true, further down, for a device event. This first
    // tick has no empty search behind it, so it does search.
    s.PollSearch(false);
    ASSERT_TRUE(WaitUntil([&] { return !s.Searching(); }));
    EXPECT_EQ(s.TakeFoundLink(), nullptr);

    driver->AddController(Board("TZ48016C-6"));
    // The controller is there by now, but the session cannot know it without searching, so this
    // tick passes unused.
    s.PollSearch(false);
    EXPECT_FALSE(s.Searching()) << "right after a search that found nothing";
    s.PollSearch(true);
    ASSERT_TRUE(WaitUntil([&] { return !s.Searching(); }));
    const std::unique_ptr<DataCapture> found = s.TakeFoundLink();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetPartName(), L"TZ48016C-6");
}

// Acquire reads on the caller's thread as a collection does: the
// controller's codes in order, each with the time its reply arrived.
TEST_F(SessionBench, AcquireReadsTheCodesInOrderWithTheirTimes) {
    // The bench brings its own driver and controller, and with them the list of codes that the
    // controller serves.
    SimulatedBench bench;
    KeptErrors kept;
    CaptureSession s(bench.driver, kept);
    // Taken from the same clock as the stamps, so the first and last stamp can be held between
    // this reading and one made afterwards.
    const std::int64_t before = HostNowNs();
    const AcquiredCodes acquired = s.Acquire(500);
    EXPECT_TRUE(s.HasLink()) << "Acquire opens the link it needs";
    ASSERT_EQ(acquired.codes.size(), 500u);
    ASSERT_EQ(acquired.stampsNs.size(), 500u);
    EXPECT_EQ(std::vector<std::int32_t>(acquired.codes.begin(), acquired.codes.end()),
              bench.ExpectedCodes(500));
    EXPECT_GE(acquired.stampsNs.front(), before);
    // Equal neighbours pass, so two replies may share one time, but none may go back.
    EXPECT_TRUE(std::is_sorted(acquired.stampsNs.begin(), acquired.stampsNs.end()));
    EXPECT_LE(acquired.stampsNs.back(), HostNowNs());
}

// A block handler that stops early (Ctrl+C in Python) leaves no reply of the
// commands sent ahead on the link: the next exchange is answered as usual.
TEST_F(SessionBench, AcquireStoppedEarlyLeavesTheLinkClean) {
    SimulatedBench bench;
    KeptErrors kept;
    CaptureSession s(bench.driver, kept);
    // With eight commands ahead, replies are still on their way when the handler stops. Those are
    // what must not be taken for the answer to a later command.
    s.SetReadAhead(8);
    std::vector<std::int32_t> seen;
    const std::int64_t read = s.Acquire(
        100000,
        [&](const std::vector<std::int32_t>& codes, const std::vector<std::int64_t>&) {
            seen.insert(seen.end(), codes.begin(), codes.end());
            // Blocks hold 100 codes: the handler has seen 100, then 200 and goes on, and at 300 it
            // returns false, so Acquire returns 300 of the 100000 asked for.
            return seen.size() < 300;
        },
        100);
    EXPECT_EQ(read, 300);
    EXPECT_EQ(std::vector<std::int32_t>(seen.begin(), seen.end()), bench.ExpectedCodes(300));
    const AcquiredCodes next = s.Acquire(10);
    EXPECT_EQ(next.codes.size(), 10u);
    // Asks the board to identify itself again. A sample reply left over on the link would be read
    // as the answer and cost the session its link.
    s.DropLinkUnlessSameBoard();
    EXPECT_TRUE(s.HasLink()) << "the board still answers its identification";
}

// A controller pulled out mid-read: the codes read so far are handed over,
// then the error, and the link is gone; beside a worker, Acquire refuses.
TEST_F(SessionBench, AcquireHandsOverWhatItReadBeforeAnUnplug) {
    // The unplug at 250 falls inside a block of 64: three full blocks make 192, and the remaining
    // 58 codes have to be handed over as a short block before the exception.
    SimulatedBench bench(SimulationConfig::Parse("fault=unplug:250"));
    KeptErrors kept;
    CaptureSession s(bench.driver, kept);
    std::vector<std::int32_t> seen;
    EXPECT_THROW(s.Acquire(
                     1000,
                     [&](const std::vector<std::int32_t>& codes, const std::vector<std::int64_t>&) {
                         seen.insert(seen.end(), codes.begin(), codes.end());
                         return true;
                     },
                     64),
                 HardwareException);
    EXPECT_EQ(std::vector<std::int32_t>(seen.begin(), seen.end()), bench.ExpectedCodes(250));
    EXPECT_FALSE(s.HasLink());

    SimulatedBench other;
    CaptureSession collecting(other.driver, kept);
    collecting.OpenLink(true);
    collecting.StartCollection();
    // A logic_error and not a HardwareException, because the caller misused the session while the
    // device was in order.
    EXPECT_THROW(collecting.Acquire(10), std::logic_error);
    collecting.StopCollection();
}

// Each session has its own lock and threads: two controllers collected side
// by side in one process, one paused while the other goes on.
TEST_F(SessionBench, TwoSessionsCollectSideBySide) {
    SimulatedBench first;
    SimulatedBench second(SimulationConfig::Parse("part=TZ48016C-6"));
    KeptErrors kept;
    CaptureSession a(first.driver, kept);
    CaptureSession b(second.driver, kept);
    a.OpenLink(true);
    b.OpenLink(true);
    a.StartCollection();
    b.StartCollection();
    ASSERT_TRUE(WaitUntil([&] { return a.Snapshot().count >= 200 && b.Snapshot().count >= 200; }));
    a.StopCollection();
    // Read after StopCollection, so it is a final count, and any later change would mean that the
    // other session's codes had leaked in.
    const std::int32_t pausedAt = a.Snapshot().count;
    // Uses added and not count, because count stands still once the display is full while added
    // goes on growing.
    const std::uint64_t addedBefore = b.Snapshot().added;
    ASSERT_TRUE(WaitUntil([&] { return b.Snapshot().added > addedBefore + 200; }));
    EXPECT_EQ(a.Snapshot().count, pausedAt);
    b.StopCollection();
    EXPECT_EQ(b.Board().partName, L"TZ48016C-6");
    EXPECT_TRUE(kept.Errors().empty());
}

// Destroying a session whatever it is doing stops its threads and joins
// them: a log keeps what it read, without END, and no thread is left.
TEST_F(SessionBench, ASessionGoesWhateverRunsAndLeavesNoThread) {
    // Taken before the first session exists, so after each case the process must be back at this
    // number.
    const std::size_t threadsBefore = ThreadBaseline();
    struct Case {
        const char* name;
        // Leaves the session busy and returns; the session is then destroyed without being stopped
        // first.
        std::function<void(CaptureSession&)> start;
    };
    const auto path = folder / "cut.adc";
    const Case cases[] = {
        {"collecting", [](CaptureSession& s) { s.StartCollection(); }},
        {"logging",
         [&path](CaptureSession& s) {
             s.StartLog(path, DataFileHeader::ForLog(s.Board().partName, 12, 4.096, 1.0, 5000000), 0);
         }},
        {"logging at a long period",
         [&path](CaptureSession& s) {
             // One period of 1000 is longer than the 900 ms allowed below, so the case passes only
             // if the destructor breaks the wait.
             s.StartLog(path, DataFileHeader::ForLog(s.Board().partName, 12, 4.096, 1.0, 100), 1000);
         }},
        {"searching",
         [](CaptureSession& s) {
             // A session with a link does not search, so the link that was opened for all cases
             // has to go first.
             s.CloseLink();
             s.StartSearch();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedBench bench;
        KeptErrors kept;
        // The time includes building the session and opening the link, not just the destruction.
        const auto started = std::chrono::steady_clock::now();
        {
            CaptureSession s(bench.driver, kept);
            s.OpenLink(true);
            c.start(s);
            // Gives the started thread a moment to get to its work, so that the session is
            // destroyed in the middle of it.
            std::this_thread::sleep_for(5ms);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, 900ms) << "a period wait ends on the stop";
        EXPECT_TRUE(Eventually([&] { return ThreadCount() == threadsBefore; }));
        // Tests for a prefix, so it covers both logging cases. They write to the same path, one
        // after the other.
        if (std::string(c.name).rfind("logging", 0) == 0) {
            EXPECT_NE(Lines(path).back(), "END\r");
        }
        EXPECT_TRUE(kept.Errors().empty());
    }
}

}  // namespace

}  // namespace tz4870
