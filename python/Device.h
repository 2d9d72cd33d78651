#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "acquisition/StartGate.h"
#include "python/DeviceLock.h"
#include "session/CaptureSession.h"

namespace tz4870 {
class HardwareException;
}

namespace tz4870::python {

// What a log asks for, as tz4870-cli log's options say it.
// What a log asks for, as tz4870-cli log's options say it; the numbers as
// the script gave them, checked by the log's rules.
struct LogRequest {
    std::filesystem::path path;
    pybind11::object points;
    pybind11::object durationS;
    pybind11::object periodMs;
    pybind11::object refVoltage;
    bool force = false;
    pybind11::object progress;
};

// tz4870.Device: one controller opened as tz4870-cli opens it, through a
// capture session of its own. The calls hold the device one at a time; the
// interpreter's lock is released whenever they wait on the controller.
class Device {
  public:
    // Finds the controller the environment (or `simulate`, standing for
    // TZ4870_SIMULATE) and `serial` select and opens it. Raises a
    // tz4870.Error subclass when none can be opened.
    Device(std::optional<std::string> serial, pybind11::handle readAhead,
           std::optional<std::string> simulate);
    ~Device();

    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Releases the controller; every later call but close() raises.
    void Close();
    bool Closed() const;

    std::string Part() const;
    std::int32_t Bits() const;
    double RefVoltage() const;
    double Span() const;
    double VoltsPerCode() const;
    std::string Serial() const;
    int ReadAhead() const { return readAhead; }

    // n codes as tz4870-cli capture reads them, with their host times in
    // nanoseconds when `times` is set: a tuple (codes, times) then.
    pybind11::object Capture(pybind11::handle n, bool times);
    // One board's part of tz4870.capture_all, on a thread of its own without
    // the interpreter's lock: `count` codes as Capture reads them, the first
    // only once every board has been reset (`gate`), stopped early when
    // `stop` is set. Throws the link's HardwareException.
    void CaptureTogether(std::int64_t count, const std::shared_ptr<StartGate>& gate,
                         const std::atomic<bool>& stop, std::vector<std::int32_t>& codes,
                         std::vector<std::int64_t>& stamps);
    // Raises the error as capture() would.
    [[noreturn]] void RaiseCaptureError(const HardwareException& error, const std::string& prefix);

    // A logging run exactly as tz4870-cli log runs it; the points written.
    // The run's summary as `tz4870-cli log --json` prints it: points,
    // seconds, ms_per_point (None below two points) and message.
    pybind11::dict Log(const LogRequest& request);

  private:
    class WorkerErrors;

    CaptureSession& Open() const;
    // Opens a link again after a failure took it, and takes its board over.
    void EnsureLink();
    // The board of the last link, for the properties: the session's own
    // copy, safe to read while a capture on another thread may be taking up
    // a new link, and kept once closed (the session outlives Close).
    BoardInfo Board() const { return session->Board(); }

    std::shared_ptr<UsbDriver> driver;
    std::unique_ptr<WorkerErrors> workerErrors;
    std::unique_ptr<CaptureSession> session;
    int readAhead = 1;
    std::string serial;
    std::atomic<bool> closed{false};
    // One call at a time on the controller (and `session` only under it),
    // taken with the interpreter's lock released, so that a second Python
    // thread waits without holding it; a call from a log's own progress
    // callback is refused rather than waited for.
    DeviceLock busy;
};

}  // namespace tz4870::python
