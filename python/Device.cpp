#include "python/Device.h"

#include <chrono>
#include <stdexcept>
#include <utility>
#include <vector>

#include "acquisition/DataCapture.h"
#include "acquisition/Exceptions.h"
#include "acquisition/HostClock.h"
#include "datafiles/DataFileError.h"
#include "datafiles/DataFileHeader.h"
#include "datafiles/LogDuration.h"
#include "display/DisplayModel.h"
#include "platform/usb/OpenFailures.h"
#include "python/Arrays.h"
#include "python/Errors.h"
#include "session/DeviceManager.h"

namespace py = pybind11;

namespace tz4870::python {

namespace {

// How often a capture looks for Ctrl+C: well inside the half second a user
// waits for it, rare enough to cost nothing beside a sample's round trip.
constexpr std::int64_t kSignalCheckNs = 20'000'000;
// How often a log reports its progress and looks for Ctrl+C while it waits
// for the run to end.
constexpr auto kLogProgress = std::chrono::milliseconds(50);

// An open failure names, as the command line does, every port that could not
// be opened and why, so that the user learns which and what to do.
std::string WithOpenFailures(const std::string& message, UsbDriver& driver) {
    std::string text = message;
    for (const auto& reason : OpenFailures(driver)) text += "\n" + reason;
    return text;
}

[[noreturn]] void RaiseHardware(const HardwareException& error, UsbDriver& driver) {
    const Failure failure = FailureOf(error);
    Raise(failure, failure == Failure::DeviceOpen ? WithOpenFailures(error.what(), driver) : error.what());
}

std::int32_t PointsOf(const LogRequest& request) {
    if (request.points && request.durationS)
        throw py::value_error("points and duration_s exclude each other");
    if (request.periodMs < 0 || request.periodMs > 1000)
        throw py::value_error("period_ms must be from 0 to 1000 milliseconds");
    if (request.points) {
        if (*request.points < 0 || *request.points > LogDuration::kMostPoints)
            throw py::value_error("points must be from 0 to 5000000");
        return static_cast<std::int32_t>(*request.points);
    }
    if (!request.durationS) return 100;
    if (!(*request.durationS >= 0) || *request.durationS > 61.0 * 3600)
        throw py::value_error("duration_s must be from 0 to 219600 seconds (60:60:60)");
    if (request.periodMs < 1) throw py::value_error("duration_s needs a period_ms of at least 1");
    const auto seconds = static_cast<std::int32_t>(*request.durationS);
    const auto points = LogDuration{seconds / 3600, seconds / 60 % 60, seconds % 60}.Points(
        static_cast<std::int32_t>(request.periodMs));
    if (*points > LogDuration::kMostPoints) {
        throw py::value_error("duration_s gives " + std::to_string(*points) +
                              " points at this period, more than the 5000000 one run can log");
    }
    return *points;
}

}  // namespace

// A session's workers report here; the only worker a Device runs is a log's,
// whose failure the run itself keeps and the log raises.
class Device::WorkerErrors : public WorkerErrorSink {
  public:
    void OnWorkerError(const WorkerError&) noexcept override {}
};

Device::Device(std::optional<std::string> serialNumber, int commands)
    : workerErrors(std::make_unique<WorkerErrors>()), readAhead(commands) {
    if (readAhead < 1 || readAhead > DataCapture::kMaxReadAhead)
        throw py::value_error("read_ahead must be from 1 to " + std::to_string(DataCapture::kMaxReadAhead));
    if (serialNumber && serialNumber->empty())
        throw py::value_error("device must be a serial number, not ''");
    try {
        driver = DeviceManager::ForEnvironment()->DriverFor("a tz4870.Device", serialNumber);
    } catch (const std::invalid_argument& error) {
        Raise(Failure::Configuration, error.what());
    }
    session = std::make_unique<CaptureSession>(driver, *workerErrors);
    try {
        py::gil_scoped_release release;
        session->OpenLink(true);
    } catch (const HardwareException& error) {
        session.reset();
        RaiseHardware(error, *driver);
    }
    serial = session->SerialNumber();
    board = session->Board();
}

Device::~Device() {
    py::gil_scoped_release release;
    session.reset();
}

void Device::Close() {
    py::gil_scoped_release release;
    std::lock_guard lock(busy);
    session.reset();
    std::lock_guard boardLock(boardMutex);
    closed = true;
}

bool Device::Closed() const {
    std::lock_guard lock(boardMutex);
    return closed;
}

CaptureSession& Device::Open() const {
    if (!session) throw py::value_error("the device is closed");
    return *session;
}

void Device::EnsureLink() {
    if (session->HasLink()) return;
    session->OpenLink(true);
    std::lock_guard lock(boardMutex);
    board = session->Board();
}

BoardInfo Device::Board() const {
    std::lock_guard lock(boardMutex);
    if (closed) throw py::value_error("the device is closed");
    return board;
}

std::string Device::Part() const {
    return ToFileText(Board().partName);
}

std::int32_t Device::Bits() const {
    return Board().resolutionBits;
}

double Device::RefVoltage() const {
    return Board().DefaultRefVoltage();
}

double Device::Span() const {
    return Board().spanFactor;
}

double Device::VoltsPerCode() const {
    const BoardInfo info = Board();
    return DisplayModel{DisplayUnits::Volts, info.DefaultRefVoltage(), info.resolutionBits, info.spanFactor}
        .Scale();
}

std::string Device::Serial() const {
    Board();
    return serial;
}

py::object Device::Capture(std::int64_t count, bool times) {
    if (count < 0) throw py::value_error("n must be 0 or more");
    std::vector<std::int32_t> codes;
    std::vector<std::int64_t> stamps;
    codes.reserve(static_cast<std::size_t>(count));
    if (times) stamps.reserve(static_cast<std::size_t>(count));
    bool interrupted = false;
    try {
        py::gil_scoped_release release;
        std::lock_guard lock(busy);
        // Checked under the lock: another thread may have closed the device.
        CaptureSession& capture = Open();
        EnsureLink();
        capture.SetReadAhead(readAhead);
        std::int64_t checked = HostNowNs();
        // Small blocks, so that Ctrl+C is looked for often enough at any rate.
        constexpr std::size_t kBlock = 256;
        capture.Acquire(
            count,
            [&](const std::vector<std::int32_t>& block, const std::vector<std::int64_t>& blockStamps) {
                codes.insert(codes.end(), block.begin(), block.end());
                if (times) stamps.insert(stamps.end(), blockStamps.begin(), blockStamps.end());
                const std::int64_t now = HostNowNs();
                if (now - checked >= kSignalCheckNs) {
                    checked = now;
                    py::gil_scoped_acquire acquire;
                    interrupted = PyErr_CheckSignals() != 0;
                }
                return !interrupted;
            },
            kBlock);
    } catch (const HardwareException& error) {
        RaiseHardware(error, *driver);
    }
    if (interrupted) throw py::error_already_set();
    auto codeArray = ToArray(std::move(codes));
    if (!times) return codeArray;
    return py::make_tuple(codeArray, ToArray(std::move(stamps)));
}

void Device::CaptureTogether(std::int64_t count, const std::shared_ptr<StartGate>& gate,
                             const std::atomic<bool>& stop, std::vector<std::int32_t>& codes,
                             std::vector<std::int64_t>& stamps) {
    std::lock_guard lock(busy);
    if (!session) {
        gate->Withdraw();
        throw py::value_error("the device is closed");
    }
    try {
        EnsureLink();
    } catch (...) {
        gate->Withdraw();
        throw;
    }
    session->SetReadAhead(readAhead);
    session->SetStartGate(gate);
    codes.reserve(static_cast<std::size_t>(count));
    stamps.reserve(static_cast<std::size_t>(count));
    constexpr std::size_t kBlock = 256;
    session->Acquire(
        count,
        [&](const std::vector<std::int32_t>& block, const std::vector<std::int64_t>& blockStamps) {
            codes.insert(codes.end(), block.begin(), block.end());
            stamps.insert(stamps.end(), blockStamps.begin(), blockStamps.end());
            return !stop;
        },
        kBlock);
}

void Device::RaiseCaptureError(const HardwareException& error, const std::string& prefix) {
    const Failure failure = FailureOf(error);
    Raise(failure, prefix + (failure == Failure::DeviceOpen ? WithOpenFailures(error.what(), *driver)
                                                            : std::string(error.what())));
}

std::int64_t Device::Log(const LogRequest& request) {
    const std::int32_t points = PointsOf(request);
    if (request.refVoltage && !(*request.refVoltage >= 0 && *request.refVoltage <= 10.5))
        throw py::value_error("ref_voltage must be from 0 to 10.5 volts");
    std::unique_lock lock(busy, std::defer_lock);
    {
        py::gil_scoped_release release;
        lock.lock();
    }
    CaptureSession& logger = Open();
    std::error_code ignored;
    if (!request.force && std::filesystem::exists(std::filesystem::symlink_status(request.path, ignored))) {
        Raise(Failure::File,
              "\"" + request.path.string() + "\" exists; pass force=True to overwrite an existing log file");
    }
    try {
        py::gil_scoped_release release;
        EnsureLink();
    } catch (const HardwareException& error) {
        RaiseHardware(error, *driver);
    }
    const BoardInfo info = Board();
    const auto header = DataFileHeader::ForLog(info.partName, info.resolutionBits,
                                               request.refVoltage.value_or(info.DefaultRefVoltage()),
                                               info.spanFactor, points);
    logger.SetReadAhead(readAhead);
    try {
        py::gil_scoped_release release;
        logger.StartLog(request.path, header, static_cast<std::int32_t>(request.periodMs));
    } catch (const DataFileError& error) {
        Raise(Failure::File, error.what());
    }
    const LogRun& run = logger.CurrentLogRun();
    try {
        for (;;) {
            if (PyErr_CheckSignals() != 0) throw py::error_already_set();
            LogRun::Tick tick = LogRun::Tick::Idle;
            {
                py::gil_scoped_release release;
                tick = logger.AdvanceLog();
            }
            if (!request.progress.is_none()) request.progress(run.PointsWritten(), points);
            if (tick == LogRun::Tick::Ended) break;
            py::gil_scoped_release release;
            run.WaitForEnd(std::chrono::steady_clock::now() + kLogProgress);
        }
    } catch (py::error_already_set& error) {
        // Ctrl+C, or the progress callback's own exception: the run ends as
        // the Cancel button ends it, the file keeping what was read.
        std::optional<std::string> cancelFailure;
        {
            py::gil_scoped_release release;
            try {
                logger.CancelLog();
            } catch (const DataFileError& failure) {
                cancelFailure = failure.what();
            }
        }
        if (cancelFailure) Raise(Failure::File, *cancelFailure + "\nLogging stopped: " + run.WrittenText());
        if (error.matches(PyExc_KeyboardInterrupt)) {
            PyErr_SetString(PyExc_KeyboardInterrupt,
                            ("Logging cancelled: " + run.WrittenText() + " (no END line)").c_str());
            throw py::error_already_set();
        }
        throw;
    } catch (const DataFileError& error) {
        Raise(Failure::File, std::string(error.what()) + "\nLogging stopped: " + run.WrittenText());
    }
    if (const auto error = run.Failure()) {
        Raise(error->fault == WorkerError::Fault::Reset ? Failure::DeviceReset : Failure::Read,
              error->caption + ": " + error->text + "\nLogging ended early: " + run.WrittenText());
    }
    return run.PointsWritten();
}

}  // namespace tz4870::python
