#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <memory>

#include "acquisition/CaptureOwner.h"
#include "datafiles/DataFileHeader.h"
#include "datafiles/LogFile.h"

namespace tz4870 {

// One data-logging run from the writer's side: the header written at the
// start, the logging worker started, then on every timer tick the samples
// the worker has queued appended to the file (and to the display window, so
// the screen shows what the file gets), and the END line once the worker has
// finished or failed. The main window's 15 ms timer drives it, as does
// tz4870-cli log; everything here runs on that one thread.
//
// Every sample the worker reads reaches the file once and in order: the
// queue between them waits instead of dropping when the writer falls behind,
// and a cancelled run still writes what was queued (only the END line is
// left out, so a reader can tell).
class LogRun {
  public:
    // Room in the queue: at the fastest controller rate about 50 ms of
    // samples; at hardware rates, a minute of a stalled writer.
    static constexpr std::int32_t kQueueCapacity = 65536;

    enum class Tick {
        Idle,   // no run of ours in progress
        Empty,  // running; nothing was queued (the window's timer then pauses 50 ms)
        Wrote,  // running; a batch went to the file
        Ended,  // the worker had finished: the rest and END written, run over
    };

    explicit LogRun(CaptureOwner& owner);

    // Replaces the file at `path` with the header (whose count is the number
    // of points to log), then sets `logging`, `collecting` and
    // `workerRunning`, empties both windows and starts the logging worker.
    // Throws DataFileError when the file cannot be created or written: no run
    // starts then. The owner must have a link and no worker running
    // (std::logic_error otherwise).
    void Start(const std::filesystem::path& path, const DataFileHeader& header, std::int32_t samplePeriodMs);

    // The timer's share of the run. A file that can no longer be written, or
    // that the path no longer names (removed, renamed, replaced), stops the
    // run (as Cancel does, keeping what the file already holds) and throws
    // DataFileError.
    Tick OnTimer();

    // The Cancel button: stops the worker, polling every `poll`, and appends
    // what it had queued, without END. Throws DataFileError if that append
    // fails. Does nothing when no run is in progress.
    void Cancel(std::chrono::milliseconds poll = std::chrono::milliseconds(10));

    bool Active() const { return active; }
    const std::filesystem::path& Path() const { return path; }
    std::int64_t PointsWritten() const { return written; }
    std::int32_t PointsAnnounced() const { return announced; }
    // "270 of 5000 points written to /path/run.adc": what a run that ended
    // early, or was cut short, left in its file.
    std::string WrittenText() const;

  private:
    bool WriteQueued(bool end);
    void Finish(bool end);

    CaptureOwner& owner;
    std::filesystem::path path;
    // Open for the whole run: a batch never goes to another file that has
    // taken the path meanwhile.
    std::unique_ptr<LogFile> file;
    bool active = false;
    std::int64_t written = 0;
    std::int32_t announced = 0;
};

}  // namespace tz4870
