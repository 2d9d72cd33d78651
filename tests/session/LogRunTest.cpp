/*
 * Runs LogRun against a simulated controller and compares the log file byte for byte with the
 * header and the codes that the controller served. Start creates the file and sets a worker
 * reading, and the test then plays the timer by calling OnTimer until it reports the end. A
 * problem with the file comes out of OnTimer as a DataFileError, while a failing worker reports to
 * the owner, which also holds the link, the display and the running flags. Cancel ends a run early
 * and leaves END out of the file.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <thread>

#include "datafiles/DataFileError.h"
#include "session/LogRun.h"
#include "tests/acquisition/WorkerTestOwner.h"
#include "tests/datafiles/TempFolder.h"

namespace tz4870 {

namespace {

using namespace std::chrono_literals;

// Each test builds its LogRun as a local on the shared owner and sinks, so the run is gone before
// the members it refers to.
class LogRunTest : public ::testing::Test {
  protected:
    // Gives the owner its link, which Start requires. The string can add a fault, such as an
    // unplug after a number of samples.
    void Connect(const std::string& simulate = "1") {
        bench = std::make_unique<SimulatedBench>(SimulationConfig::Parse(simulate));
        bench->Connect(owner);
    }

    // The same header starts the run and is formatted again for the expected text, so both sides
    // agree on its bytes.
    DataFileHeader Header(std::int32_t points) const {
        return DataFileHeader::ForLog(L"TZ48010C-2", 12, 4.096, 1.0, points);
    }

    // The timer, ticking until the run ends (or a limit turns a hang into a
    // failure).
    void TickUntilEnded(LogRun& run) {
        // 200000 ticks of at least 200 µs give a run 40 s or more before it is called hung.
        for (int tick = 0; tick < 200000; ++tick) {
            if (run.OnTimer() == LogRun::Tick::Ended) return;
            std::this_thread::sleep_for(200us);
        }
        // FAIL returns from this helper alone; the calling test goes on to its own checks.
        FAIL() << "the run never ended";
    }

    // The code lines as the file must hold them: decimal, without padding, each ended by CRLF.
    static std::string Codes(const std::vector<std::int32_t>& codes) {
        std::string text;
        for (std::int32_t code : codes) text += std::to_string(code) + "\r\n";
        return text;
    }

    TempFolder folder;
    CodeSinks sinks;
    WorkerTestOwner owner;
    // A pointer, because each test chooses its simulation in Connect, and one test needs the time
    // before there is a bench at all.
    std::unique_ptr<SimulatedBench> bench;
};

TEST_F(LogRunTest, WritesHeaderEveryPointInOrderAndEnd) {
    Connect();
    LogRun run(owner, sinks);
    const auto file = folder / "log_1.adc";
    run.Start(file, Header(5000), 0);
    // A log counts as a collection too, so both flags go up together and must go down together.
    EXPECT_TRUE(owner.Logging() && owner.Collecting());
    TickUntilEnded(run);

    const auto expected = bench->ExpectedCodes(5000);
    EXPECT_EQ(TempFolder::Read(file), Header(5000).Format() + Codes(expected) + "END\r\n");
    EXPECT_EQ(run.PointsWritten(), 5000);
    EXPECT_FALSE(owner.Logging() || owner.Collecting() || owner.WorkerRunning());
    EXPECT_FALSE(run.Active());
    // Ended is reported once; a further tick finds no run and says Idle.
    EXPECT_EQ(run.OnTimer(), LogRun::Tick::Idle);
    // The display saw the same samples as the file, in the same order.
    const auto shown = owner.DisplaySamples();
    // The display keeps the newest 1000 samples, here those from 4000 to 4999 of the 5000.
    EXPECT_EQ(shown, std::vector<std::int32_t>(expected.end() - 1000, expected.end()));
}

// The progress queries from another thread (a progress display, a reader
// of the run's state) while the owner's thread starts runs, ticks them to
// their end and cancels one: ThreadSanitizer holds the header to its word.
TEST_F(LogRunTest, TheProgressQueriesMayBeAskedFromAnyThread) {
    Connect();
    LogRun run(owner, sinks);
    std::atomic<bool> done{false};
    std::atomic<long> asked{0};
    std::thread reader([&] {
        while (!done) {
            const bool active = run.Active();
            const bool writerDone = run.WriterDone();
            const std::int64_t written = run.PointsWritten();
            const auto announced = run.PointsAnnounced();
            const std::size_t queued = run.Queued();
            // The texts and the path are returned while the other thread may be starting a new
            // run, so this line exercises the strings, where an unguarded read would do the most
            // harm.
            const std::string text = run.WrittenText() + run.RateText() + run.Path().string();
            const LogRun::Summary spacing = run.Spacing();
            const auto first = run.FirstStampNs();
            const auto failure = run.Failure();
            // A deadline of now makes this a question and not a wait, so the reader keeps on
            // asking.
            run.WaitForEnd(std::chrono::steady_clock::now());
            // The two numbers come from separate calls, and a run may start between them or none
            // may have started yet. The floor of 3000, the length of the complete runs, keeps the
            // bound valid then.
            EXPECT_LE(written, std::max<std::int64_t>(announced, 3000));
            EXPECT_FALSE(failure.has_value());
            // Adding up the answers puts each of them to use, and the sum shows at the end that
            // the reader met more than empty ones.
            asked += static_cast<long>(active) + static_cast<long>(writerDone) + static_cast<long>(queued) +
                     static_cast<long>(text.size()) + static_cast<long>(spacing.points) +
                     static_cast<long>(first.has_value());
        }
    });
    // One LogRun serves several runs in turn: after Ended it can be started again with a new file.
    for (int round = 0; round < 3; ++round) {
        run.Start(folder / ("run_" + std::to_string(round) + ".adc"), Header(3000), 0);
        TickUntilEnded(run);
    }
    // Cancelled right after its start, so the cancel can meet a worker that has not read a point
    // yet.
    run.Start(folder / "cancelled.adc", Header(1000000), 0);
    run.Cancel();
    done = true;
    reader.join();
    EXPECT_GT(asked, 0);
    const std::string last = TempFolder::Read(folder / "run_2.adc");
    // Five header lines, 3000 codes and END make 3006 line ends.
    EXPECT_EQ(std::count(last.begin(), last.end(), '\n'), 5 + 3000 + 1);
    EXPECT_EQ(last.substr(last.size() - 5), "END\r\n");
}

TEST_F(LogRunTest, ZeroPointsGivesHeaderThenEndOnTheNextTick) {
    Connect();
    LogRun run(owner, sinks);
    const auto file = folder / "zero.adc";
    // No points is a valid request and not an error. The period is given although there is no
    // second point to wait for.
    run.Start(file, Header(0), 100);
    TickUntilEnded(run);
    EXPECT_EQ(TempFolder::Read(file), Header(0).Format() + "END\r\n");
}

// Cancel keeps the header and every point read so far, but no END: a file
// that was cut short says so.
TEST_F(LogRunTest, CancelWritesWhatWasReadWithoutEnd) {
    Connect();
    LogRun run(owner, sinks);
    const auto file = folder / "cancelled.adc";
    run.Start(file, Header(1000000), 0);
    // The run is ticked inside the condition, and 2000 points make sure that the cancel falls in
    // the middle of steady writing.
    ASSERT_TRUE(Eventually([&] {
        run.OnTimer();
        return run.PointsWritten() > 2000;
    }));
    run.Cancel();

    EXPECT_FALSE(owner.Logging() || owner.Collecting() || owner.WorkerRunning());
    // Read after Cancel, when the worker has stopped and the number is final. Its match with
    // PointsWritten shows that no sample was left behind in the queue.
    const auto served = bench->driver->Stats(bench->serial).samplesServed;
    EXPECT_EQ(run.PointsWritten(), served);
    EXPECT_EQ(TempFolder::Read(file),
              Header(1000000).Format() + Codes(bench->ExpectedCodes(static_cast<std::size_t>(served))));
    EXPECT_EQ(run.OnTimer(), LogRun::Tick::Idle);
}

TEST_F(LogRunTest, AWorkerFailureStillEndsTheFile) {
    // The controller goes after 50 of the 100 points asked for. Unlike a cancelled run, this one
    // still closes its file with END, so the header announces more points than follow.
    Connect("fault=unplug:50");
    LogRun run(owner, sinks);
    const auto file = folder / "failed.adc";
    run.Start(file, Header(100), 0);
    TickUntilEnded(run);

    ASSERT_EQ(owner.Errors().size(), 1u);
    EXPECT_EQ(owner.Link(), nullptr);
    EXPECT_EQ(TempFolder::Read(file), Header(100).Format() + Codes(bench->ExpectedCodes(50)) + "END\r\n");
}

TEST_F(LogRunTest, AFileThatCannotBeCreatedStartsNoRun) {
    Connect();
    // The count of device opens must not change: Start has to fail on the file before it touches
    // the controller.
    const int opensBefore = bench->driver->Stats(bench->serial).opens;
    LogRun run(owner, sinks);
    // The folder "missing" does not exist, and Start does not create it.
    EXPECT_THROW(run.Start(folder / "missing" / "log.adc", Header(10), 0), DataFileError);
    EXPECT_FALSE(owner.Logging() || owner.Collecting() || owner.WorkerRunning());
    EXPECT_FALSE(run.Active());
    EXPECT_EQ(bench->driver->Stats(bench->serial).opens, opensBefore);
}

// The file taken away mid-run (here replaced by a folder): the run stops,
// the error names the file, and nothing keeps reading into a queue no one
// drains.
TEST_F(LogRunTest, AFileThatCannotBeWrittenStopsTheRun) {
    Connect();
    LogRun run(owner, sinks);
    const auto file = folder / "gone.adc";
    run.Start(file, Header(1000000), 0);
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    // Waits without ticking, so the writer has to notice the loss by itself. The single OnTimer
    // below then brings the error out and stops the worker.
    ASSERT_TRUE(Eventually([&] { return run.WriterDone(); }));
    try {
        run.OnTimer();
        ADD_FAILURE() << "no error";
    } catch (const DataFileError& error) {
        EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
    }
    EXPECT_FALSE(owner.Logging() || owner.Collecting() || owner.WorkerRunning());
    EXPECT_FALSE(run.Active());
}

// Whatever becomes of the path, the run writes only the file it created, and
// stops as soon as that file is no longer the one the path names.
struct TakenAwayCase {
    const char* name;
    std::function<void(const std::filesystem::path& file, const std::filesystem::path& elsewhere)> takeAway;
    const char* reason;  // {elsewhere} stands for the second path
    // True where the path still names the run's own file, which was merely changed. Its content
    // may go on changing for a moment, so it is not compared.
    bool fileAtPathIsTheRunOwn;
};

TEST_F(LogRunTest, AFileRemovedOrReplacedMidRunStopsTheRunWithoutANewFile) {
    const TakenAwayCase cases[] = {
        {"removed", [](const auto& file, const auto&) { std::filesystem::remove(file); }, "was removed",
         false},
        {"renamed away",
         [](const auto& file, const auto& elsewhere) { std::filesystem::rename(file, elsewhere); },
         "was moved to \"{elsewhere}\"", false},
        {"moved out of its folder",
         [](const auto& file, const auto& elsewhere) {
             // In another folder the message does not give the new place, while for a rename
             // within the folder it does.
             const auto away = elsewhere.parent_path() / "away";
             std::filesystem::create_directory(away);
             std::filesystem::rename(file, away / "moved.adc");
         },
         "was moved out of its folder", false},
        {"replaced",
         [](const auto& file, const auto& elsewhere) {
             // Writes the foreign file elsewhere and renames it over the log, so the path changes
             // from one file to the other in a single step.
             TempFolder::Write(elsewhere, "someone else's\r\n");
             std::filesystem::rename(elsewhere, file);
         },
         "was replaced", false},
        {"truncated", [](const auto& file, const auto&) { std::filesystem::resize_file(file, 40); },
         "was truncated during the run", true},
        {"written to",
         [](const auto& file, const auto&) {
             std::ofstream(file, std::ios::binary | std::ios::app) << "someone else's\r\n";
         },
         "was written to by another program during the run", true},
    };
    Connect();
    for (const TakenAwayCase& c : cases) {
        SCOPED_TRACE(c.name);
        LogRun run(owner, sinks);
        const auto file = folder / (std::string(c.name) + ".adc");
        const auto elsewhere = folder / (std::string(c.name) + ".moved");
        run.Start(file, Header(1000000), 0);
        // Points must already be in the file, so that it is taken from a run in full progress.
        ASSERT_TRUE(Eventually([&] {
            run.OnTimer();
            return run.PointsWritten() > 100;
        }));
        c.takeAway(file, elsewhere);
        // What stands at the path right after the change: nothing, or the foreign file. It must
        // look the same when the run has stopped.
        const std::string atPath = std::filesystem::exists(file) ? TempFolder::Read(file) : "";
        try {
            // The expected way out is the exception, which passes through Eventually to the catch
            // below. A tick that returns anything but Running has ended the run without an error.
            ASSERT_TRUE(Eventually([&] { return run.OnTimer() != LogRun::Tick::Running; }));
            ADD_FAILURE() << "no error";
        } catch (const DataFileError& error) {
            EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
            std::string reason = c.reason;
            // The placeholder "{elsewhere}" is 11 characters long, braces included.
            if (const auto at = reason.find("{elsewhere}"); at != std::string::npos)
                reason.replace(at, 11, elsewhere.string());
            EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
        }
        EXPECT_FALSE(owner.Logging() || owner.Collecting() || owner.WorkerRunning());
        EXPECT_FALSE(run.Active());
        // Into its own file, a batch already on its way may still land.
        if (c.fileAtPathIsTheRunOwn) continue;
        const std::string nowAtPath = std::filesystem::exists(file) ? TempFolder::Read(file) : "";
        EXPECT_TRUE(nowAtPath == atPath)
            << "the run wrote " << nowAtPath.size() - atPath.size() << " bytes there";
    }
}

// A full disk (here the process's file size limit) in the middle of a batch:
// the file keeps its whole lines only, so no cut code loads as a sample.
TEST_F(LogRunTest, AFailedBatchLeavesTheFileOnItsLastWholeLine) {
    Connect();
    LogRun run(owner, sinks);
    const auto file = folder / "full.adc";
    const std::size_t headerBytes = Header(1000000).Format().size();
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it leaves
    // the write to fail with an error that the run can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit tight = previous;
    // Only the soft limit is lowered, so it can be raised again afterwards without special rights.
    // With four-digit codes a line takes 6 bytes: 4003 bytes are 667 whole lines and one byte of
    // the next.
    tight.rlim_cur = headerBytes + 4000 + 3;  // inside a line, whatever the batches
    // Before the start: the first batch alone may hold 6 KB.
    ::setrlimit(RLIMIT_FSIZE, &tight);
    run.Start(file, Header(1000000), 0);
    std::string error;
    try {
        // The loop has its own limit, because TickUntilEnded would not return on the expected
        // exception.
        for (int tick = 0; tick < 200000 && run.Active(); ++tick) {
            run.OnTimer();
            std::this_thread::sleep_for(200us);
        }
    } catch (const DataFileError& failure) {
        error = failure.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &previous);
    // The limit and the signal handler belong to the whole process, so both are put back before
    // the first check that could leave the test.
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_FALSE(owner.Logging() || owner.Collecting() || owner.WorkerRunning());
    const std::string text = TempFolder::Read(file);
    ASSERT_GE(text.size(), headerBytes);
    // Counts the line ends after the header, which gives the number of whole code lines.
    const std::size_t codes =
        static_cast<std::size_t>(std::count(text.begin() + headerBytes, text.end(), '\n'));
    // The full comparison also catches a cut line at the end, since its bytes would make the text
    // longer than the counted codes.
    EXPECT_EQ(text, Header(1000000).Format() + Codes(bench->ExpectedCodes(codes)));
    EXPECT_LE(text.size(), tight.rlim_cur);
}

// One point has no spacing to tell: the rate is stated from two on.
TEST_F(LogRunTest, StatesTheSpacingFromTwoPointsOn) {
    Connect();
    for (const std::int32_t points : {0, 1, 2}) {
        SCOPED_TRACE(points);
        LogRun run(owner, sinks);
        run.Start(folder / ("rate_" + std::to_string(points) + ".adc"), Header(points), 0);
        TickUntilEnded(run);
        // Two points are the first to have a distance between them, so no text at all is expected
        // for 0 and 1.
        if (points < 2) {
            EXPECT_EQ(run.RateText(), "");
        } else {
            // The times vary from run to run, so the start of the text and its unit are checked
            // and the figures are not.
            EXPECT_EQ(run.RateText().rfind("2 points in ", 0), 0u) << run.RateText();
            EXPECT_NE(run.RateText().find(" s, "), std::string::npos) << run.RateText();
        }
    }
}

TEST_F(LogRunTest, RefusesToStartBesideARunningWorkerOrWithoutALink) {
    LogRun run(owner, sinks);
    // Nothing is connected yet, so this is the refusal for want of a link.
    EXPECT_THROW(run.Start(folder / "a.adc", Header(1), 0), std::logic_error);
    Connect();
    std::promise<void> release;
    std::shared_future<void> held = release.get_future().share();
    // Keeps the worker busy until the promise is set. The future is shared so that the lambda can
    // be copied.
    owner.StartWorker(false, [held] { held.wait(); });
    EXPECT_THROW(run.Start(folder / "a.adc", Header(1), 0), std::logic_error);
    // Must come before the join, which would otherwise wait for good.
    release.set_value();
    owner.JoinWorker();
    // Both refusals have to come before the file is created, or an empty log would be left behind.
    EXPECT_FALSE(std::filesystem::exists(folder / "a.adc"));
}

}  // namespace

}  // namespace tz4870
