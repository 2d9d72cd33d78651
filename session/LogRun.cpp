#include "session/LogRun.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "acquisition/LoggingWorker.h"
#include "datafiles/DataFileError.h"

namespace tz4870 {

namespace {

// Three significant digits, without an exponent and without trailing zeros:
// "3.6", "0.0123", "1250".
std::string Figure(double value) {
    const int magnitude = value > 0 ? static_cast<int>(std::floor(std::log10(value))) : 0;
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", magnitude >= 2 ? 0 : 2 - magnitude, value);
    std::string figure = text;
    if (figure.find('.') != std::string::npos) {
        figure.erase(figure.find_last_not_of('0') + 1);
        if (figure.back() == '.') figure.pop_back();
    }
    return figure;
}

}  // namespace

LogRun::LogRun(CaptureOwner& owner) : owner(owner) {}

LogRun::~LogRun() {
    try {
        Cancel();
    } catch (...) {
        // A file that could not take the rest keeps what it has; nobody is
        // left to tell.
    }
    JoinThreads();
}

void LogRun::Start(const std::filesystem::path& logPath, const DataFileHeader& header,
                   std::int32_t samplePeriodMs) {
    if (owner.workerRunning) throw std::logic_error("a worker is still running");
    if (!owner.HasLink()) throw std::logic_error("no controller link to log from");
    JoinThreads();
    file = std::make_unique<LogFile>(logPath, header);

    path = logPath;
    written = 0;
    announced = header.count;
    endWanted = true;
    queue = std::make_unique<CodeQueue>(kQueueCapacity);
    {
        std::lock_guard guard(mutex);
        writerState = WriterState::Running;
        writeError = nullptr;
        failure.reset();
    }
    {
        std::lock_guard guard(owner.lock);
        owner.displayWindow.Clear();
    }
    try {
        writer = std::thread(&LogRun::Write, this);
    } catch (const std::system_error&) {
        file.reset();
        EndWriter(WriterState::Done);
        throw;
    }
    active = true;
    const std::int32_t points = header.count;
    try {
        owner.StartWorker(true, [this, points, samplePeriodMs] {
            LoggingWorker::Run(owner, *queue, points, samplePeriodMs);
        });
    } catch (...) {
        // The writer ends with the queue, and a run that never read leaves no END.
        endWanted = false;
        queue->Close();
        JoinThreads();
        active = false;
        throw;
    }
}

void LogRun::Write() {
    std::vector<StampedCode> batch;
    std::vector<std::int32_t> codes;
    try {
        while (queue->TakeAll(batch)) {
            codes.clear();
            for (const StampedCode& code : batch) codes.push_back(code.code);
            file->Append(codes, false);
            {
                std::lock_guard guard(owner.lock);
                for (const StampedCode& code : batch) owner.displayWindow.AddSample(code.code, code.stampNs);
            }
            {
                std::lock_guard guard(mutex);
                if (written == 0) firstStampNs = batch.front().stampNs;
                lastStampNs = batch.back().stampNs;
            }
            written += static_cast<std::int64_t>(batch.size());
        }
        if (endWanted) file->Append({}, true);
        file.reset();
        EndWriter(WriterState::Done);
    } catch (const DataFileError&) {
        {
            std::lock_guard guard(mutex);
            writeError = std::current_exception();
        }
        // Nothing may keep reading into a queue no one drains.
        // `logging` stays set: the run is over only once its owner has taken
        // the error (OnTimer, Cancel), and until then no other run may start.
        queue->Cancel();
        owner.RequestStop(false);
        file.reset();
        EndWriter(WriterState::Failed);
    }
}

void LogRun::EndWriter(WriterState state) {
    {
        std::lock_guard guard(mutex);
        writerState = state;
    }
    ended.notify_all();
}

void LogRun::JoinThreads() {
    owner.JoinWorker();
    if (writer.joinable()) writer.join();
}

LogRun::Tick LogRun::OnTimer() {
    if (!active) return Tick::Idle;
    if (!WriterDone()) return Tick::Running;
    JoinThreads();
    active = false;
    owner.logging = false;
    owner.collecting = false;
    std::exception_ptr error;
    {
        std::lock_guard guard(mutex);
        error = writeError;
    }
    if (error) std::rethrow_exception(error);
    return Tick::Ended;
}

void LogRun::Cancel() {
    if (!active) {
        owner.StopWorker(true);
        return;
    }
    endWanted = false;
    queue->Cancel();
    owner.StopWorker(true);
    JoinThreads();
    active = false;
    std::exception_ptr error;
    {
        std::lock_guard guard(mutex);
        error = writeError;
    }
    if (error) std::rethrow_exception(error);
}

bool LogRun::WaitForEnd(std::chrono::steady_clock::time_point deadline) const {
    std::unique_lock guard(mutex);
    return ended.wait_until(guard, deadline, [this] { return writerState != WriterState::Running; });
}

bool LogRun::WriterDone() const {
    std::lock_guard guard(mutex);
    return writerState != WriterState::Running;
}

std::size_t LogRun::Queued() const {
    return queue ? queue->Count() : 0;
}

std::string LogRun::WrittenText() const {
    return std::to_string(written) + " of " + std::to_string(announced) + " points written to " +
           path.string();
}

std::string LogRun::RateText() const {
    const std::int64_t points = written;
    if (points < 2) return "";
    std::int64_t first = 0;
    std::int64_t last = 0;
    {
        std::lock_guard guard(mutex);
        first = firstStampNs;
        last = lastStampNs;
    }
    const double seconds = static_cast<double>(last - first) / 1e9;
    const double perPointMs = seconds * 1000.0 / static_cast<double>(points - 1);
    return std::to_string(points) + " points in " + Figure(seconds) + " s, " + Figure(perPointMs) +
           " ms per point";
}

std::optional<std::int64_t> LogRun::FirstStampNs() const {
    if (written == 0) return std::nullopt;
    std::lock_guard guard(mutex);
    return firstStampNs;
}

void LogRun::KeepFailure(const WorkerError& error) noexcept {
    std::lock_guard guard(mutex);
    if (!failure) failure = error;
}

std::optional<WorkerError> LogRun::Failure() const {
    std::lock_guard guard(mutex);
    return failure;
}

}  // namespace tz4870
