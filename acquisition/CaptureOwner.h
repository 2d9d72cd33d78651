#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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
// Thread rules: the run flags are set by StartWorker before the thread
// starts; a stopper clears them, wakes the worker's period wait and joins.
// `lock` guards the display window (and the flags' changes that a waiting
// worker must see). While a worker runs only the worker uses the link, and a
// worker that fails releases it itself.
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

    // Ends the link's waits when the run is stopped; the session's links
    // are given it (DataCapture::SetStop).
    LinkStop linkStop;
    std::unique_ptr<DataCapture> dataCapture;
    mutable std::mutex lock;
    SampleWindow displayWindow;
    std::atomic<bool> collecting{false};
    std::atomic<bool> workerRunning{false};
    std::atomic<bool> logging{false};
    // Sample commands a worker keeps on their way (DataCapture::SetReadAhead),
    // taken when it starts. 1 is the plain one-command-one-reply exchange.
    std::atomic<int> readAhead{1};

  private:
    std::shared_ptr<StartGate> startGate;
    std::condition_variable stopped;
    std::thread worker;
};

}  // namespace tz4870
