#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/CaptureOwner.h"
#include "datafiles/DataFileHeader.h"
#include "session/BackgroundSearch.h"
#include "session/CodeSinks.h"
#include "session/LogRun.h"

namespace tz4870 {

class PollingUsbDriver;
class UsbDriver;

// Where a worker's failure goes: the window posts it to its own thread, the
// command line keeps it for the exit status. Called on the worker's thread
// while the user-interface thread may be waiting for that worker, so it must
// hand the report on and return at once.
class WorkerErrorSink {
  public:
    virtual ~WorkerErrorSink() = default;
    virtual void OnWorkerError(const WorkerError& error) noexcept = 0;
};

// What the converter on the last link is, kept apart from the link so that a
// failing worker releasing the link never takes it from a reader; until a
// link has been opened, a 12-bit part with a span of 1.
struct BoardInfo {
    std::wstring partName = L"NoDevice";
    std::int32_t partCode = 5;
    std::int32_t resolutionBits = 12;
    double spanFactor = 1.0;

    // The reference voltage the part's board is built with.
    double DefaultRefVoltage() const { return partCode >= 12 && partCode <= 14 ? 5.0 : 4.096; }
};

// The converter a data file was recorded from, as its header tells: what the
// header leaves out comes from the part name, else a 12-bit part with a span
// of 1 at 4.096 V.
struct Recording {
    BoardInfo board;
    double refVoltage = 4.096;

    static Recording FromHeader(const std::filesystem::path& path);
};

// What the display takes from the samples on each tick, read together under
// the session's lock so that they agree with each other.
struct DisplaySnapshot {
    std::int32_t count = 0;
    double mean = 0.0;
    double rmsNoise = 0.0;
    std::vector<std::int32_t> samples;
    // SampleWindow::Added and Capacity at the same moment.
    std::uint64_t added = 0;
    std::int32_t capacity = 0;
    // The host's monotonic time of each sample (SampleWindow::kNoStamp for
    // loaded ones); only TimedSnapshot fills it.
    std::vector<std::int64_t> stamps;
};

// Codes read on the caller's thread by CaptureSession::Acquire, each with
// the host's monotonic time of its reply in nanoseconds.
struct AcquiredCodes {
    std::vector<std::int32_t> codes;
    std::vector<std::int64_t> stampsNs;
};

// A block of codes Acquire hands over as it reads; returns false to stop
// early (a user's Ctrl+C).
using CodeBlock =
    std::function<bool(const std::vector<std::int32_t>& codes, const std::vector<std::int64_t>& stampsNs)>;

// One capture beneath whatever shows it: the controller link and its search,
// the display window, the collection and logging workers and the logging
// run. The window, tz4870-cli and the Python module drive it through its
// verbs; none of them touches the link, a flag or a window.
//
// Thread rules: every verb is called from one thread (the window's, or the
// command's); the session's workers, its search and its log writer run
// beside it on threads the session owns and joins (on a stop, before the
// next start, in the destructor). The display window is guarded by the
// session's own lock, so two sessions in one process never contend.
class CaptureSession {
  public:
    // `driver` is what links are opened on; a plain driver is wrapped so that
    // background searches pass over devices that already failed the probe.
    CaptureSession(std::shared_ptr<UsbDriver> driver, WorkerErrorSink& errors);
    // Stops whatever runs (a logging run keeps what it read) and joins every
    // thread of the session.
    ~CaptureSession();

    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    // Opens a new link as the session's link and takes its board over.
    // `fullSearch` (the user's own commands) probes every device; otherwise
    // the devices that already failed the probe are passed over until they
    // have been unplugged. Throws the link's HardwareException family.
    void OpenLink(bool fullSearch);
    // The same, leaving the link to the caller (the device prompt).
    std::unique_ptr<DataCapture> NewLink(bool fullSearch);
    // Makes `link` the session's link and takes its board over.
    void Adopt(std::unique_ptr<DataCapture> link);
    // Closes the link (no worker may be running).
    void CloseLink();

    // The idle search for a controller, beside the caller (BackgroundSearch).
    // Devices that already failed the probe are passed over as in
    // OpenLink(false). Does nothing while a search runs or a link is open.
    // The searches above wait for it first and take what it found.
    void StartSearch();
    // The idle poll's search: as StartSearch, but while the last search
    // found no device at all it lets BackgroundSearch::kNothingListedPause
    // pass first, unless `deviceArrived` (a device event).
    void PollSearch(bool deviceArrived);
    bool Searching() const { return search.Running(); }
    // The link the background search found, once the search has ended; null
    // while it runs, or when it found none.
    std::unique_ptr<DataCapture> TakeFoundLink();
    bool HasLink() const { return state.HasLink(); }
    // The serial number the link's device is listed under; empty without one.
    std::string SerialNumber() const;
    // A copy: the board may be taken over meanwhile by a link check beside
    // the caller (CheckLinkBeside). From any thread.
    BoardInfo Board() const;
    // Loaded data is shown as it was recorded: the board becomes the file's
    // until the next link is taken up.
    void ShowRecording(const BoardInfo& recorded);

    // Before a run: keeps the link only while it still reaches the board the
    // session knows (the board may have been exchanged since it was opened).
    void DropLinkUnlessSameBoard();
    // The link check and search of the user's commands, beside the caller,
    // so that a board gone silent never holds the caller's thread for the
    // seconds its resets take: with `sameBoardOnly` the link is kept only
    // while it still reaches the session's board (DropLinkUnlessSameBoard);
    // then, when there is no link, a full search opens one (OpenLink(true)).
    // `done` gets what the search threw (null when there is a link), on the
    // session's thread: it must hand it on and return at once. Stop ends the
    // check's waits. No worker may run; one check at a time.
    void CheckLinkBeside(bool sameBoardOnly, std::function<void(std::exception_ptr)> done);
    // Until the last check has ended.
    void JoinLinkCheck();

    // After a removal: keeps the link only while a board still answers on it.
    void DropLinkUnlessPresent();

    // A capture run is wanted (a collection, or a logging run).
    bool Collecting() const { return state.Collecting(); }
    // A logging run is in progress.
    bool Logging() const { return state.Logging(); }
    // A worker has been started and has not yet finished.
    bool WorkerRunning() const { return state.WorkerRunning(); }

    // Asked on the caller's thread while the link waits in a verb called
    // there (OpenLink, Acquire): true stops the wait, and the verb throws
    // StoppedException (a script's Ctrl+C). Empty for none.
    void SetInterruptCheck(std::function<bool()> check);

    // Sample commands a worker keeps on their way, brought into 1 to
    // DataCapture::kMaxReadAhead; taken when a run starts.
    void SetReadAhead(int commands);
    int ReadAhead() const { return state.ReadAhead(); }

    std::int32_t DisplayCapacity() const;
    // Empties the display window and makes room for `capacity` samples.
    void SetDisplayCapacity(std::int32_t capacity);
    std::int32_t RmsCount() const;
    void SetRmsCount(std::int32_t count);
    // Empties the display window.
    void ClearDisplay();
    DisplaySnapshot Snapshot() const;
    // The same with the samples' stamps: twice the copying, so only for the
    // few readers that need the times.
    DisplaySnapshot TimedSnapshot() const;
    // `reader` sees the display window under the session's lock (printing
    // takes its statistics there).
    void ReadDisplay(const std::function<void(const SampleWindow&)>& reader) const;
    // `filler` fills the display window (a data file loaded) under the
    // session's lock. During a run the run's samples follow the filler's,
    // as they follow whatever the window held.
    void FillDisplay(const std::function<void(SampleWindow&)>& filler);

    // Where every run's codes go besides the display window: attach a sink
    // (a viewer, a publisher) and it receives each run's start, its codes in
    // batches and its end, on a thread of its own; see CodeSinks.
    CodeSinks& Sinks() { return sinks; }
    // The reference voltage the runs' sinks are told of (a log's is its
    // header's); until set, the board's own.
    void SetReferenceVoltage(std::optional<double> volts) { referenceVolts = volts; }

    // Boards read together: the next run (a collection, a logging run or
    // Acquire) waits at `gate` after its reset until every board has been
    // reset, and withdraws from it if it ends before (StartGate).
    void SetStartGate(std::shared_ptr<StartGate> gate);
    // Takes the gate back when the run it was set for will not start.
    void WithdrawFromStartGate();

    // Starts the collection worker on the session's link. Throws
    // std::system_error (flags cleared) when no thread can be started.
    void StartCollection();
    // Pause: ends the collection and waits for its worker, after which no
    // sample is added.
    void StopCollection();
    // Waits for a worker that ends by itself (one that failed).
    void WaitForWorker();

    // The logging run: see LogRun. A run in progress is cancelled first.
    void StartLog(const std::filesystem::path& path, const DataFileHeader& header, std::int32_t periodMs);
    // The same into the record of `path`'s kind (LogRun::Start).
    void StartLog(const std::filesystem::path& path, const RecordInfo& info, std::int32_t periodMs,
                  Rotation rotation = {});
    LogRun::Tick AdvanceLog() { return logRun.OnTimer(); }
    void CancelLog() { logRun.Cancel(); }
    const LogRun& CurrentLogRun() const { return logRun; }

    // Stops whatever runs: the collection, or the logging run, whose file
    // keeps every sample read (no END).
    void Stop();

    // Reads `count` codes on the caller's thread exactly as a collection
    // reads them (a reset first, the session's read-ahead), opening a link
    // when there is none. On a hardware error the link is released and the
    // error rethrown; a stop through the interrupt check throws
    // StoppedException and keeps the link. std::logic_error while a worker runs.
    AcquiredCodes Acquire(std::int32_t count);
    // The same, handing the codes over in blocks of up to `blockSize` as
    // they are read; `block` may stop the reading early, and the replies of
    // commands sent ahead are then discarded so the controller stays usable.
    // On a hardware error the codes already read are handed over first.
    // The codes read (all of them, unless stopped early).
    std::int64_t Acquire(std::int64_t count, const CodeBlock& block, std::size_t blockSize = 4096);

  private:
    // The workers' state, with their errors handed to the sink (and a
    // logging worker's kept by the run as well).
    class WorkerState : public CaptureOwner {
      public:
        WorkerState(WorkerErrorSink& errors, LogRun& run) : errors(errors), run(run) {}
        ~WorkerState() override { StopWorker(true); }
        void ReportWorkerError(const WorkerError& error) noexcept override;

        // The collection worker's failure, on the worker's thread (empty
        // while it has not failed); cleared before each start.
        std::string collectionFailure;

      private:
        WorkerErrorSink& errors;
        LogRun& run;
    };

    // A new link by the background search's result or a search of our own,
    // leaving the link's stop as it is.
    std::unique_ptr<DataCapture> SearchLink(bool fullSearch);
    RunInfo NewRun(RunInfo::Kind kind, std::int64_t announced, double refVoltage) const;

    std::shared_ptr<PollingUsbDriver> driver;
    BackgroundSearch search{driver};
    mutable std::mutex boardMutex;
    BoardInfo board;
    std::optional<double> referenceVolts;
    // The workers deliver to the sinks: they outlive both.
    CodeSinks sinks;
    // The state refers to the run built after it, only to report a failure
    // during a run; the run goes first and stops its threads while the state
    // is still there.
    WorkerState state;
    LogRun logRun;
    // The link check beside the caller; joined before the next and in the
    // destructor.
    std::thread linkCheck;
};

}  // namespace tz4870
