#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "acquisition/CaptureOwner.h"
#include "acquisition/CodeBatch.h"
#include "datafiles/DataFileHeader.h"
#include "datafiles/RecordInfo.h"
#include "datafiles/RecordWriter.h"
#include "datafiles/RotatingRecordWriter.h"
#include "session/CodeSinks.h"
#include "session/LogWriterSink.h"

namespace tz4870 {

// One data-logging run: the header written at the start, then the logging
// worker handing its codes in batches to the session's sinks, among them,
// for the run, the log file's own (LogWriterSink) on a bounded queue and a
// delivery thread of its own, which appends what arrives to the file (and
// to the display window, so the screen shows what the file gets), and END
// once the worker has finished or failed. Whoever shows the run (the window's timer,
// tz4870-cli log, the Python module) only asks how far it has come and
// whether it has ended; none of it waits on their thread.
//
// Every code the worker reads reaches the file once and in order: the queue
// waits instead of dropping when the writer falls behind, and a cancelled
// run still writes what was queued (only the END line is left out, so a
// reader can tell).
//
// Thread rules: Start, OnTimer, Cancel and the destructor are called from the
// one thread that drives the owner (they join the worker and the writer);
// the progress queries and WaitForEnd from any thread.
class LogRun {
  public:
    // Room in the log file's queue, in codes: at the fastest controller
    // rate about 50 ms of samples; at hardware rates, a minute of a stalled
    // writer.
    static constexpr std::size_t kQueueCapacity = 65536;

    enum class Tick {
        Idle,     // no run of ours in progress
        Running,  // the run goes on
        Ended,    // the worker had finished: the rest and END written, run over
    };

    // The run's codes go to `sinks`, where its file's writer is attached
    // for the run.
    LogRun(CaptureOwner& owner, CodeSinks& sinks);
    // Cancels a run still in progress.
    ~LogRun();

    LogRun(const LogRun&) = delete;
    LogRun& operator=(const LogRun&) = delete;

    // Replaces the file at `path` with the header (whose count is the number
    // of points to log), empties the display window and starts the writer and
    // the logging worker (which sets `logging`, `collecting` and
    // `workerRunning`). Throws DataFileError when the file cannot be created
    // or written: no run starts then. The owner must have a link and no
    // worker running (std::logic_error otherwise). `run` is what the sinks
    // are told the run is (its kind and count are the log's).
    void Start(const std::filesystem::path& path, const DataFileHeader& header, std::int32_t samplePeriodMs,
               RunInfo run = {});
    // The same into the record CreateRecordWriter makes of `path` (an HDF5
    // record for .h5, with the codes' times), `info.announced` points; with
    // a `rotation`, into the numbered files RotatingRecordWriter makes.
    void Start(const std::filesystem::path& path, const RecordInfo& info, std::int32_t samplePeriodMs,
               Rotation rotation, RunInfo run = {});

    // Where the run is, without waiting for it. A file that can no longer be
    // written, or that the path no longer names (removed, renamed,
    // replaced), has stopped the run (as Cancel does, keeping what the file
    // already holds): the first call after that ends it and throws the
    // DataFileError.
    Tick OnTimer();

    // The Cancel button: stops the worker and lets the writer append what
    // it had queued, without END. Throws DataFileError if that append fails.
    // Does nothing when no run is in progress.
    void Cancel();

    // Until the writer has ended the file (or stopped on a write error) or
    // `deadline` has passed; true when it has ended. A caller that shows
    // progress wakes up at its deadline to show it.
    bool WaitForEnd(std::chrono::steady_clock::time_point deadline) const;

    bool Active() const { return active; }
    // The writer has ended (all written, or a write error): the next
    // OnTimer ends the run.
    bool WriterDone() const;
    std::filesystem::path Path() const;
    std::int64_t PointsWritten() const;
    std::int64_t PointsAnnounced() const { return announced; }
    // Codes read and not yet written.
    std::size_t Queued() const;
    // "270 of 5000 points written to /path/run.adc": what a run that ended
    // early, or was cut short, left in its file.
    std::string WrittenText() const;
    // "2000 points in 3.6 s, 1.8 ms per point": the spacing the written
    // codes really had (the period plus a round trip each), from the times
    // of their replies. Empty below two points.
    std::string RateText() const;
    // The same as figures: the points written, the seconds from the first to
    // the last, and the milliseconds per point (none below two points).
    struct Summary {
        std::int64_t points = 0;
        double seconds = 0.0;
        std::optional<double> msPerPoint;
    };
    Summary Spacing() const;

    // The host's monotonic time, in ns, of the first code written; nothing
    // before one has been.
    std::optional<std::int64_t> FirstStampNs() const;

    // The logging worker's failure during the run, kept (called on the
    // worker's thread) so that whoever shows the end of the run shows it too.
    void KeepFailure(const WorkerError& error) noexcept;
    std::optional<WorkerError> Failure() const;

  private:
    void StartWith(const std::filesystem::path& path,
                   const std::function<std::unique_ptr<RecordWriter>()>& create, std::int64_t points,
                   std::int32_t samplePeriodMs, RunInfo run);
    // How the sinks are told the worker's run ended.
    RunEnd EndOfWorker() const;
    void JoinThreads();
    std::shared_ptr<LogWriterSink> CurrentWriter() const;
    std::exception_ptr WriteError() const;

    CaptureOwner& owner;
    CodeSinks& sinks;
    std::shared_ptr<SinkChannel> channel;
    std::atomic<bool> active{false};
    std::atomic<bool> endWanted{true};
    std::atomic<std::int64_t> announced{0};

    mutable std::mutex mutex;
    std::filesystem::path path;
    // Replaced at each start; the queries read it from any thread.
    std::shared_ptr<LogWriterSink> writer;
    std::optional<WorkerError> failure;
};

}  // namespace tz4870
