/*
 * Moves samples from the capture queue to a log file and the display window, batch by batch on the
 * caller's thread. Start opens the file and launches the worker, OnTimer drains the queue, and
 * Finish writes what remains once the worker is done or Cancel has stopped it. The queue is copied
 * and emptied under captureMutex.
 */
#include "datafiles/LogRun.h"

#include <mutex>
#include <stdexcept>
#include <vector>

#include "acquisition/LoggingWorker.h"
#include "datafiles/DataFileError.h"

namespace tz4870 {

LogRun::LogRun(CaptureOwner& owner) : owner(owner) {}

void LogRun::Start(const std::filesystem::path& logPath, const DataFileHeader& header,
                   std::int32_t samplePeriodMs) {
    if (owner.workerRunning) throw std::logic_error("a worker is still running");
    if (!owner.dataCapture) throw std::logic_error("no controller link to log from");
    // Opened before any flag changes, so a file that cannot be created leaves the owner and this
    // run as they were.
    file = std::make_unique<LogFile>(logPath, header);

    path = logPath;
    written = 0;
    announced = header.count;
    active = true;
    owner.logging = true;
    owner.collecting = true;
    owner.workerRunning = true;
    owner.displayWindow.Clear();
    if (owner.logWindow.Capacity() == kQueueCapacity) {
        owner.logWindow.Clear();
    } else {
        owner.logWindow.SetCapacity(kQueueCapacity);
    }
    try {
        LoggingWorker::Start(owner, header.count, samplePeriodMs);
    } catch (...) {
        owner.logging = false;
        active = false;
        file.reset();
        throw;
    }
}

bool LogRun::WriteQueued(bool end) {
    std::vector<std::int32_t> batch;
    std::vector<std::int64_t> stamps;
    {
        // One lock covers both copies and the clear, so codes and stamps stay paired by index and
        // the file is written without holding it.
        std::lock_guard lock(captureMutex);
        batch = owner.logWindow.CopySamples();
        stamps = owner.logWindow.CopyStamps();
        owner.logWindow.Clear();
    }
    if (batch.empty() && !end) return false;
    file->Append(batch, end);
    // Counted only after Append returns, so a batch that throws adds nothing.
    written += static_cast<std::int64_t>(batch.size());
    for (std::size_t i = 0; i < batch.size(); ++i) owner.displayWindow.AddSample(batch[i], stamps[i]);
    return !batch.empty();
}

LogRun::Tick LogRun::OnTimer() {
    if (!active || !owner.logging) return Tick::Idle;
    if (owner.workerRunning) {
        try {
            return WriteQueued(false) ? Tick::Wrote : Tick::Empty;
        } catch (const DataFileError&) {
            owner.StopWorker(std::chrono::milliseconds(10), true);
            active = false;
            file.reset();
            throw;
        }
    }
    owner.logging = false;
    owner.collecting = false;
    Finish(true);
    return Tick::Ended;
}

void LogRun::Cancel(std::chrono::milliseconds poll) {
    owner.StopWorker(poll, true);
    if (!active) return;
    Finish(false);
}

void LogRun::Finish(bool end) {
    // Cleared before the write, so the run is over even when its last batch fails.
    active = false;
    try {
        WriteQueued(end);
    } catch (const DataFileError&) {
        file.reset();
        throw;
    }
    file.reset();
}

std::string LogRun::WrittenText() const {
    return std::to_string(written) + " of " + std::to_string(announced) + " points written to " + path.string();
}

}  // namespace tz4870
