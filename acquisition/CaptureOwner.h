#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "acquisition/DataCapture.h"
#include "acquisition/SampleWindow.h"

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

// The state the capture and logging workers share with whoever runs them:
// the main window, or tz4870-cli. The run flags are set by the starter before
// the worker starts; a stopper clears `collecting` (and `logging`) and then
// waits for the worker to clear `workerRunning`, which the worker does as its
// very last action. While `workerRunning` is set only the worker uses the
// link, and a worker that fails releases it itself.
class CaptureOwner {
  public:
    CaptureOwner() = default;
    virtual ~CaptureOwner() = default;

    CaptureOwner(const CaptureOwner&) = delete;
    CaptureOwner& operator=(const CaptureOwner&) = delete;

    // Runs on the worker's thread, before the worker releases the link and
    // clears `workerRunning`. Must hand the report on (post it to the UI
    // thread) and return at once: the UI thread may at that moment be
    // waiting for the worker to finish, so waiting for it here would hang
    // both.
    virtual void ReportWorkerError(const WorkerError& error) noexcept = 0;

    // The waits of a run: the logging worker's sample period and the polling
    // of a stopper. Called from the worker and the UI thread alike.
    virtual void Sleep(std::chrono::milliseconds duration);

    // Clears `collecting`, and `logging` as well when cancelLog is set, then
    // polls until the worker has finished. Returns at once when none runs.
    void StopWorker(std::chrono::milliseconds poll, bool cancelLog);

    // Takes the link away under linkMutex and destroys it. A worker that fails
    // calls this while the UI thread may be reading the link's resolution and
    // span factor for its display scale; that reader holds linkMutex and
    // checks the pointer, so it sees either the whole link or none.
    void ReleaseLink();

    std::unique_ptr<DataCapture> dataCapture;
    std::mutex linkMutex;
    SampleWindow displayWindow;
    SampleWindow logWindow;
    std::atomic<bool> collecting{false};
    std::atomic<bool> workerRunning{false};
    std::atomic<bool> logging{false};
    // Sample commands a worker keeps on their way (DataCapture::SetReadAhead),
    // taken when it starts. 1 is the plain one-command-one-reply exchange.
    std::atomic<int> readAhead{1};
};

}  // namespace tz4870
