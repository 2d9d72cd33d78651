/*
 * Runs one data log by tying the owner's worker to a LogWriterSink attached to the session's
 * sinks. Start creates the file, attaches its sink and starts the worker, whose batches and end
 * pass through the same queue, so the end arrives after the last code. OnTimer or Cancel finishes
 * the run: join the worker, detach the sink, rethrow a write error. `mutex` guards the path,
 * writer, channel and failure that other threads ask for, and is not held while a thread is
 * joined. The writer is kept after the run, so the queries still answer until the next Start.
 */
#include "session/LogRun.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "acquisition/LoggingWorker.h"
#include "datafiles/DataFileError.h"
#include "datafiles/LogFile.h"

namespace tz4870 {

namespace {

// Three significant digits, without an exponent and without trailing zeros:
// "3.6", "0.0123", "1250".
std::string Figure(double value) {
    // The power of ten sets the decimals: 0.0123 has magnitude -2 and gets 4, 3.6 has 0 and gets 2
    // ("3.60", trimmed below to "3.6"), 1250 gets none. Zero and negative values must not reach
    // log10.
    const int magnitude = value > 0 ? static_cast<int>(std::floor(std::log10(value))) : 0;
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", magnitude >= 2 ? 0 : 2 - magnitude, value);
    std::string figure = text;
    // Only zeros behind a point may go, or 1250 would become 125.
    if (figure.find('.') != std::string::npos) {
        figure.erase(figure.find_last_not_of('0') + 1);
        if (figure.back() == '.') figure.pop_back();
    }
    return figure;
}

}  // namespace

LogRun::LogRun(CaptureOwner& owner, CodeSinks& sinks) : owner(owner), sinks(sinks) {}

LogRun::~LogRun() {
    try {
        Cancel();
    } catch (...) {
        // A file that could not take the rest keeps what it has; nobody is
        // left to tell.
    }
    // Needed when Cancel found no active run and returned without joining; after a cancelled run
    // no channel is left to detach.
    JoinThreads();
}

void LogRun::Start(const std::filesystem::path& logPath, const DataFileHeader& header,
                   std::int32_t samplePeriodMs, RunInfo run) {
    StartWith(
        logPath, [&] { return std::make_unique<LogFile>(logPath, header); }, header.count, samplePeriodMs,
        std::move(run));
}

void LogRun::Start(const std::filesystem::path& logPath, const RecordInfo& info, std::int32_t samplePeriodMs,
                   Rotation rotation, RunInfo run) {
    StartWith(
        logPath,
        [&]() -> std::unique_ptr<RecordWriter> {
            if (rotation.Any()) return std::make_unique<RotatingRecordWriter>(logPath, info, rotation);
            return CreateRecordWriter(logPath, info);
        },
        info.announced, samplePeriodMs, std::move(run));
}

void LogRun::StartWith(const std::filesystem::path& logPath,
                       const std::function<std::unique_ptr<RecordWriter>()>& create, std::int64_t points,
                       std::int32_t samplePeriodMs, RunInfo run) {
    if (owner.WorkerRunning()) throw std::logic_error("a worker is still running");
    if (!owner.HasLink()) throw std::logic_error("no controller link to log from");
    JoinThreads();
    // The file is created before the path, writer and failure change, so when `create` throws the
    // queries still tell of the previous run.
    auto logWriter = std::make_shared<LogWriterSink>(create(), logPath, owner);

    announced = points;
    endWanted = true;
    {
        std::lock_guard guard(mutex);
        path = logPath;
        writer = logWriter;
        failure.reset();
    }
    owner.WithDisplay([](SampleWindow& window) { window.Clear(); });
    // The queue is bounded in bytes: 4 for a code and 8 for its time make 12, so 65536 codes give
    // 786432 bytes.
    constexpr std::size_t kStampedCodeBytes = sizeof(std::int32_t) + sizeof(std::int64_t);
    auto attached = sinks.Attach(logWriter, kQueueCapacity * kStampedCodeBytes, SinkQueue::Overflow::Wait);
    {
        std::lock_guard guard(mutex);
        channel = std::move(attached);
    }
    active = true;
    run.kind = RunInfo::Kind::Log;
    run.announced = points;
    sinks.StartRun(std::move(run));
    try {
        owner.StartWorker(true, [this, points, samplePeriodMs] {
            LoggingWorker::Run(owner, sinks, points, samplePeriodMs);
            sinks.EndRun(EndOfWorker());
        });
    } catch (...) {
        // A run that never read leaves no END.
        endWanted = false;
        sinks.EndRun(EndOfWorker());
        JoinThreads();
        active = false;
        throw;
    }
}

RunEnd LogRun::EndOfWorker() const {
    RunEnd end;
    // The write error is asked first because it stops the worker without touching `endWanted`, so
    // the branches below would not report it. A cancel comes before a worker failure, which keeps
    // END out of a cancelled file.
    if (const auto error = WriteError()) {
        end.kind = RunEnd::Kind::Failed;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& reason) {
            end.message = reason.what();
        }
    } else if (!endWanted) {
        end.kind = RunEnd::Kind::Cancelled;
    } else if (const auto failed = Failure()) {
        end.kind = RunEnd::Kind::Failed;
        end.message = failed->text;
    }
    return end;
}

void LogRun::JoinThreads() {
    // The worker goes first, so that its last batches and its end are queued before Detach drains
    // the queue.
    owner.JoinWorker();
    std::shared_ptr<SinkChannel> finished;
    {
        std::lock_guard guard(mutex);
        finished = std::move(channel);
        channel.reset();
    }
    if (!finished) return;
    // Done outside the lock: Detach waits until the queue is written, and Queued or Path would
    // have to wait with it.
    sinks.Detach(finished);
    // A worker that never started told the writer no end.
    if (const auto logWriter = CurrentWriter()) logWriter->Close();
}

std::shared_ptr<LogWriterSink> LogRun::CurrentWriter() const {
    std::lock_guard guard(mutex);
    return writer;
}

std::exception_ptr LogRun::WriteError() const {
    const auto logWriter = CurrentWriter();
    return logWriter ? logWriter->Error() : nullptr;
}

LogRun::Tick LogRun::OnTimer() {
    if (!active) return Tick::Idle;
    if (!WriterDone()) return Tick::Running;
    JoinThreads();
    // Cleared before the rethrow, so a write error is thrown once and the next call returns Idle.
    active = false;
    owner.EndLogging();
    if (const auto error = WriteError()) std::rethrow_exception(error);
    return Tick::Ended;
}

void LogRun::Cancel() {
    if (!active) {
        owner.StopWorker(true);
        return;
    }
    // Set before the stop, because the worker reads it in EndOfWorker as soon as its logging
    // returns; set later, the file could still get its END.
    endWanted = false;
    // A worker waiting for room in the file's queue must see the stop.
    {
        std::lock_guard guard(mutex);
        if (channel) channel->Release();
    }
    owner.StopWorker(true);
    JoinThreads();
    active = false;
    if (const auto error = WriteError()) std::rethrow_exception(error);
}

// Waits on its own reference to the writer and without `mutex`, so the other queries go on
// meanwhile. Before the first start there is no writer, and the answer is true.
bool LogRun::WaitForEnd(std::chrono::steady_clock::time_point deadline) const {
    const auto logWriter = CurrentWriter();
    return !logWriter || logWriter->WaitForEnd(deadline);
}

bool LogRun::WriterDone() const {
    const auto logWriter = CurrentWriter();
    return !logWriter || logWriter->Done();
}

std::int64_t LogRun::PointsWritten() const {
    const auto logWriter = CurrentWriter();
    return logWriter ? logWriter->Written() : 0;
}

std::size_t LogRun::Queued() const {
    std::lock_guard guard(mutex);
    return channel ? channel->QueuedCodes() : 0;
}

std::filesystem::path LogRun::Path() const {
    std::lock_guard guard(mutex);
    return path;
}

std::string LogRun::WrittenText() const {
    const auto logWriter = CurrentWriter();
    return std::to_string(PointsWritten()) + " of " + std::to_string(announced) + " points written to " +
           (logWriter ? logWriter->WrittenTo() : Path().string());
}

LogRun::Summary LogRun::Spacing() const {
    Summary summary;
    const auto logWriter = CurrentWriter();
    if (!logWriter) return summary;
    summary.points = logWriter->Written();
    if (summary.points < 2) return summary;
    const std::int64_t first = logWriter->FirstStampNs();
    const std::int64_t last = logWriter->LastStampNs();
    summary.seconds = static_cast<double>(last - first) / 1e9;
    // n points have n - 1 gaps: 2000 points over 3.6 s give 3600 / 1999, about 1.8 ms. The return
    // above keeps the divisor at 1 or more.
    summary.msPerPoint = summary.seconds * 1000.0 / static_cast<double>(summary.points - 1);
    return summary;
}

std::string LogRun::RateText() const {
    const Summary summary = Spacing();
    if (!summary.msPerPoint) return "";
    return std::to_string(summary.points) + " points in " + Figure(summary.seconds) + " s, " +
           Figure(*summary.msPerPoint) + " ms per point";
}

std::optional<std::int64_t> LogRun::FirstStampNs() const {
    const auto logWriter = CurrentWriter();
    // The writer's stamp is 0 until a code is written, so the count decides whether it is a time
    // at all.
    if (!logWriter || logWriter->Written() == 0) return std::nullopt;
    return logWriter->FirstStampNs();
}

void LogRun::KeepFailure(const WorkerError& error) noexcept {
    std::lock_guard guard(mutex);
    // Later failures of the same run are ignored; StartWith clears the kept one for the next run.
    if (!failure) failure = error;
}

std::optional<WorkerError> LogRun::Failure() const {
    std::lock_guard guard(mutex);
    return failure;
}

}  // namespace tz4870
