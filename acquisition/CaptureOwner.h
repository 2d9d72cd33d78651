#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "acquisition/DataCapture.h"
#include "acquisition/SampleWindow.h"
#include "acquisition/StartGate.h"

namespace tz4870 {

// Why a worker gave up, as its owner reports it to the user: the caption is
// always "Collection Error", the text says whether the reset at the start or a
// read during the run failed.
struct WorkerError {
    enum class Worker { Collection, Logging };
    enum class Fault { Reset, ReadData };

    Worker worker;
    Fault fault;
    std::string caption;
    std::string text;
};

// The state the capture and logging workers share with whoever runs them
// (a capture session, or a test). The owner starts the worker on a thread of
// its own and joins it; there is never more than one.
//
// The flags, the link and the display window are the owner's own: the
// workers and whoever runs them reach them only through the calls below.
//
// Thread rules: the run flags are set by StartWorker before the thread
// starts; a stopper clears them, wakes the worker's period wait and joins.
// The flags' queries, HasLink, LinkSerialNumber, WithDisplay and RequestStop
// may be called from any thread; the lock behind WithDisplay guards the
// display window (and the flags' changes that a waiting worker must see).
// While a worker runs only the worker uses the link (Link), and a worker
// that fails releases it itself.
class CaptureOwner {
  public:
    CaptureOwner() = default;
    // Stops and joins a worker still running. A derived owner stops it in
    // its own destructor already: the worker may still report to it.
    virtual ~CaptureOwner();

    CaptureOwner(const CaptureOwner&) = delete;
    CaptureOwner& operator=(const CaptureOwner&) = delete;

    // Runs on the worker's thread, before the worker releases the link and
    // ends. Must hand the report on (post it to the UI thread) and return at
    // once: the UI thread may at that moment be joining the worker, so
    // waiting for it here would hang both.
    virtual void ReportWorkerError(const WorkerError& error) noexcept = 0;

    // The logging worker's sample period: waits for `duration`, or less when
    // the run is stopped meanwhile. False when the run has been stopped.
    virtual bool PauseUnlessStopped(std::chrono::milliseconds duration);

    // Joins the last worker, sets `collecting` and `workerRunning` (and
    // `logging` with `log`) and runs `procedure` on a new thread, which
    // clears `workerRunning` when the procedure returns. When no thread can be
    // started, clears the flags again and rethrows std::system_error.
    void StartWorker(bool log, std::function<void()> procedure);
    // Clears `collecting`, and `logging` as well when cancelLog is set, and
    // wakes the worker (ending a wait of the link's reset too), without
    // waiting for it: for a thread that is not the
    // worker's owner (the log writer that can no longer write).
    void RequestStop(bool cancelLog);
    // RequestStop, then joins the worker. Returns at once when none runs.
    void StopWorker(bool cancelLog);
    // Waits for a worker that ends by itself (all points read, a failure).
    // Only the thread that starts workers joins them.
    void JoinWorker();

    // The gate the next run's worker waits at after its reset, when boards
    // are read together (StartGate); none by default. A run takes it once:
    // whoever takes it arrives at it or withdraws from it.
    void SetStartGate(std::shared_ptr<StartGate> gate);
    std::shared_ptr<StartGate> TakeStartGate();

    // Takes the link away under `lock` and destroys it. A worker that fails
    // calls this while another thread may ask whether there is a link.
    void ReleaseLink();
    bool HasLink() const;
    // The serial number the link's device is listed under; empty without one.
    std::string LinkSerialNumber() const;

    // The run flags. `collecting`: a run is wanted; `workerRunning`: a
    // worker has been started and has not finished; `logging`: a logging
    // run is in progress.
    bool Collecting() const { return collecting; }
    bool WorkerRunning() const { return workerRunning; }
    bool Logging() const { return logging; }
    // A worker that gave up: no run is wanted any more.
    void ClearCollecting() { collecting = false; }
    // A logging run that has ended.
    void EndLogging();

    // Sample commands a worker keeps on their way (DataCapture::SetReadAhead),
    // taken when it starts. 1 is the plain one-command-one-reply exchange.
    int ReadAhead() const { return readAhead; }
    void SetReadAhead(int commands) { readAhead = commands; }

    // Ends the link's waits when the run is stopped; the owner's links are
    // given it (DataCapture::SetStop).
    LinkStop& LinkStopper() { return linkStop; }

    // The link: while a worker runs only the worker uses it; otherwise the
    // thread that starts workers. Null when there is none.
    DataCapture* Link() const { return dataCapture.get(); }
    // Makes `link` the owner's link (under the lock, for HasLink).
    void AdoptLink(std::unique_ptr<DataCapture> link);

    // `visit` sees the display window under the owner's lock, and its
    // result is returned.
    template <typename Visit>
    decltype(auto) WithDisplay(Visit&& visit) {
        std::lock_guard guard(lock);
        return visit(displayWindow);
    }
    template <typename Visit>
    decltype(auto) WithDisplay(Visit&& visit) const {
        std::lock_guard guard(lock);
        return visit(std::as_const(displayWindow));
    }
    // The collection worker's insertion: under the lock and only while the
    // run is wanted, so that a stopper that has cleared `collecting` (under
    // the lock) knows no further sample arrives. False when stopped.
    bool AddWhileCollecting(std::int32_t code, std::int64_t stampNs);

  private:
    LinkStop linkStop;
    std::unique_ptr<DataCapture> dataCapture;
    mutable std::mutex lock;
    SampleWindow displayWindow;
    std::atomic<bool> collecting{false};
    std::atomic<bool> workerRunning{false};
    std::atomic<bool> logging{false};
    std::atomic<int> readAhead{1};
    std::shared_ptr<StartGate> startGate;
    std::condition_variable stopped;
    std::thread worker;
};

}  // namespace tz4870
