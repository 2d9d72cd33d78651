/*
 * Appends a run's batches to its record file and keeps the figures other threads ask for. `file`
 * is used without a lock, since one delivery thread calls Take and RunEnded, and Close comes after
 * its join; `mutex` guards the counts, stamps, description and outcome. A non-null `file` means
 * the run can still write: Finish resets it, after which Take refuses batches and RunEnded and
 * Close do nothing.
 */
#include "session/LogWriterSink.h"

#include "datafiles/DataFileError.h"

namespace tz4870 {

// Description is called on the members `file` and `path`, initialised by then, not on the
// moved-from parameters. The file must not be null.
LogWriterSink::LogWriterSink(std::unique_ptr<RecordWriter> logFile, std::filesystem::path logPath,
                             CaptureOwner& owner)
    : file(std::move(logFile)), path(std::move(logPath)), owner(owner), writtenTo(file->Description(path)) {}

bool LogWriterSink::Take(const CodeBatch& batch) {
    if (!file) return false;
    try {
        file->Append(batch.codes, batch.stampsNs, false);
    } catch (const DataFileError&) {
        // Nothing may keep reading into a queue no one drains. `logging`
        // stays set: the run is over only once its owner has taken the
        // error, and until then no other run may start.
        owner.RequestStop(false);
        Finish(std::current_exception());
        return false;
    }
    owner.WithDisplay([&batch](SampleWindow& window) {
        for (std::size_t i = 0; i < batch.codes.size(); ++i)
            window.AddSample(batch.codes[i], batch.stampsNs[i]);
    });
    // Must come before the lock below, as it takes `mutex` itself. The description is renewed
    // because a rotated set can grow with an Append.
    KeepDescription();
    std::lock_guard guard(mutex);
    // An empty batch has no front or back to read. Batches of 100 and 50 codes give 150 written,
    // the first stamp from the first batch and the last from the second.
    if (written == 0 && !batch.codes.empty()) firstStampNs = batch.stampsNs.front();
    if (!batch.codes.empty()) lastStampNs = batch.stampsNs.back();
    written += static_cast<std::int64_t>(batch.codes.size());
    return true;
}

void LogWriterSink::RunEnded(const RunInfo&, const RunEnd& end) {
    if (!file) return;
    try {
        // A cancelled run leaves its END out, so a reader can tell.
        if (end.kind != RunEnd::Kind::Cancelled) file->Append({}, {}, true);
    } catch (const DataFileError&) {
        Finish(std::current_exception());
        return;
    }
    Finish(nullptr);
}

void LogWriterSink::Close() {
    if (file) Finish(nullptr);
}

void LogWriterSink::KeepDescription() {
    std::string description = file->Description(path);
    std::lock_guard guard(mutex);
    writtenTo = std::move(description);
}

// The description needs the file, so it is read before the reset; the file is destroyed before
// `done` is set, so whoever sees the end finds the writer gone. `done` and the error change under
// one lock and are seen together.
void LogWriterSink::Finish(std::exception_ptr error) {
    KeepDescription();
    file.reset();
    {
        std::lock_guard guard(mutex);
        done = true;
        writeError = std::move(error);
    }
    ended.notify_all();
}

bool LogWriterSink::Done() const {
    std::lock_guard guard(mutex);
    return done;
}

bool LogWriterSink::WaitForEnd(std::chrono::steady_clock::time_point deadline) const {
    std::unique_lock guard(mutex);
    // The predicate covers an end reached before the wait and spurious wake-ups; false means the
    // deadline passed first.
    return ended.wait_until(guard, deadline, [this] { return done; });
}

std::int64_t LogWriterSink::Written() const {
    std::lock_guard guard(mutex);
    return written;
}

std::int64_t LogWriterSink::FirstStampNs() const {
    std::lock_guard guard(mutex);
    return firstStampNs;
}

std::int64_t LogWriterSink::LastStampNs() const {
    std::lock_guard guard(mutex);
    return lastStampNs;
}

std::string LogWriterSink::WrittenTo() const {
    std::lock_guard guard(mutex);
    return writtenTo;
}

std::exception_ptr LogWriterSink::Error() const {
    std::lock_guard guard(mutex);
    return writeError;
}

}  // namespace tz4870
