#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "acquisition/CaptureOwner.h"
#include "datafiles/RecordWriter.h"
#include "session/CodeSink.h"

namespace tz4870 {

// The log file (a text log, an HDF5 record, a rotated set: RecordWriter)
// as a sink: appends each batch with its times to the file and then to the
// owner's display window (so the screen shows what the file gets), and END
// when the run ends unless it was cancelled. Attached with a waiting queue
// (SinkQueue::Overflow::Wait): the file holds every code the worker read.
// A file that can no longer be written stops the worker (as Cancel does)
// and keeps the error for whoever ends the run.
//
// Thread rules: Take and RunEnded on the sink's delivery thread; Close after
// that thread has been joined; the queries from any thread.
class LogWriterSink : public CodeSink {
  public:
    // `path` names the run in WrittenTo.
    LogWriterSink(std::unique_ptr<RecordWriter> file, std::filesystem::path path, CaptureOwner& owner);

    bool Take(const CodeBatch& batch) override;
    void RunEnded(const RunInfo& run, const RunEnd& end) override;
    // The run has ended without its end reaching the sink (its worker never
    // started): the file is closed as it is.
    void Close();

    // The file has been ended, or a write has failed.
    bool Done() const;
    bool WaitForEnd(std::chrono::steady_clock::time_point deadline) const;
    std::int64_t Written() const;
    // Host times of the first and the last code written.
    std::int64_t FirstStampNs() const;
    std::int64_t LastStampNs() const;
    // The file or files written so far ("run.h5", "run_0001.h5 to
    // run_0003.h5").
    std::string WrittenTo() const;
    // The write's DataFileError, or null.
    std::exception_ptr Error() const;

  private:
    void Finish(std::exception_ptr error);
    void KeepDescription();

    std::unique_ptr<RecordWriter> file;
    std::filesystem::path path;
    CaptureOwner& owner;

    mutable std::mutex mutex;
    mutable std::condition_variable ended;
    bool done = false;
    std::exception_ptr writeError;
    std::int64_t written = 0;
    std::int64_t firstStampNs = 0;
    std::int64_t lastStampNs = 0;
    std::string writtenTo;
};

}  // namespace tz4870
