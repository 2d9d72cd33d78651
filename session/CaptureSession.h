#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/CaptureOwner.h"
#include "datafiles/DataFileHeader.h"
#include "datafiles/LogRun.h"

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
// the capture mutex so that they agree with each other.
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

// One capture beneath whatever shows it: the controller link and its search,
// the display and log sample windows, the collection and logging workers
// with their flags, and the logging run. The window and tz4870-cli both drive
// it; every call is made from one thread (the window's, or the command's),
// the workers' own aside.
class CaptureSession : public CaptureOwner {
  public:
    // `driver` is what links are opened on; a plain driver is wrapped so that
    // background searches pass over devices that already failed the probe.
    CaptureSession(std::shared_ptr<UsbDriver> driver, WorkerErrorSink& errors);
    // Stops a worker still running (a logging run keeps what it read).
    ~CaptureSession() override;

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

    // The idle search for a controller, on a thread of its own: one slow to
    // answer its probe can hold a search for seconds (the reset's waits),
    // and the window must answer meanwhile. Devices that already failed the
    // probe are passed over as in OpenLink(false). Does nothing while a
    // search runs or a link is open. The searches above wait for it first
    // and take what it found.
    void StartSearch();
    bool Searching() const { return searching; }
    // The link the background search found, once the search has ended; null
    // while it runs, or when it found none.
    std::unique_ptr<DataCapture> TakeFoundLink();
    bool HasLink() const { return dataCapture != nullptr; }
    const BoardInfo& Board() const { return board; }
    // Loaded data is shown as it was recorded: the board becomes the file's
    // until the next link is taken up.
    void ShowRecording(const BoardInfo& recorded) { board = recorded; }

    // Before a run: keeps the link only while it still reaches the board the
    // session knows (the board may have been exchanged since it was opened).
    void DropLinkUnlessSameBoard();
    // After a removal: keeps the link only while a board still answers on it.
    void DropLinkUnlessPresent();

    // Empties the display window.
    void ClearDisplay();
    DisplaySnapshot Snapshot() const;
    // The same with the samples' stamps: twice the copying, so only for the
    // few readers that need the times.
    DisplaySnapshot TimedSnapshot() const;

    // Sets the flags and starts the collection worker on the session's link.
    // Throws std::system_error (flags cleared) when no thread can be started.
    void StartCollection();
    // Clears `collecting` (and `logging` with cancelLog) and waits, polling
    // every `poll`, until the worker has finished.
    void WaitForWorker(std::chrono::milliseconds poll) const;

    // The logging run: see LogRun. A run in progress is cancelled first.
    void StartLog(const std::filesystem::path& path, const DataFileHeader& header, std::int32_t periodMs);
    LogRun::Tick AdvanceLog() { return logRun.OnTimer(); }
    void CancelLog(std::chrono::milliseconds poll) { logRun.Cancel(poll); }
    const LogRun& CurrentLogRun() const { return logRun; }

    // Stops whatever runs: the collection, or the logging run, whose file
    // keeps every sample read (no END).
    void Stop(std::chrono::milliseconds poll);

    void ReportWorkerError(const WorkerError& error) noexcept override { errors.OnWorkerError(error); }

  private:
    std::unique_ptr<DataCapture> Search(bool fullSearch);
    void WaitForSearch();

    std::shared_ptr<PollingUsbDriver> driver;
    std::thread searchThread;
    std::atomic<bool> searching{false};
    // Written by the search before it clears `searching`.
    std::unique_ptr<DataCapture> foundLink;
    WorkerErrorSink& errors;
    BoardInfo board;
    LogRun logRun{*this};
};

}  // namespace tz4870
