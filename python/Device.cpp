#include "python/Device.h"

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

#include "acquisition/DataCapture.h"
#include "acquisition/Exceptions.h"
#include "acquisition/HostClock.h"
#include "backends/UsbDriverFromEnvironment.h"
#include "datafiles/DataFileError.h"
#include "datafiles/DataFileHeader.h"
#include "datafiles/RecordInfo.h"
#include "datafiles/RecordWriter.h"
#include "display/DisplayModel.h"
#include "platform/usb/OpenFailures.h"
#include "python/ArgumentChecks.h"
#include "python/Arrays.h"
#include "python/Errors.h"
#include "python/Publisher.h"
#include "rules/OutputPath.h"
#include "rules/RequestRules.h"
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
    const FailureKind kind = KindOf(error);
    Raise(kind, kind == FailureKind::DeviceOpen ? WithOpenFailures(error.what(), driver) : error.what());
}

// The points a log asks for, by the command's rules: points, or duration_s
// at period_ms (fractions of a second are honoured to the millisecond, never
// cut to whole seconds); a text log announces them in 32 bits.
std::int64_t PointsOf(const LogRequest& request, std::int32_t periodMs) {
    if (!request.points.is_none() && !request.durationS.is_none())
        throw py::value_error("points and duration_s exclude each other");
    std::int64_t points = 100;
    if (!request.points.is_none()) {
        points = static_cast<std::int64_t>(CheckedNumber(rules::kLongLogPoints, "points", request.points));
    } else if (!request.durationS.is_none()) {
        constexpr NumberRule kDuration{0, static_cast<double>(rules::kLongestLongDurationS), false, false,
                                       "seconds from 0 to 2592000 (30 days)"};
        const double seconds = CheckedNumber(kDuration, "duration_s", request.durationS);
        const double milliseconds = seconds * 1000.0;
        if (std::abs(milliseconds - std::round(milliseconds)) > 1e-6)
            throw py::value_error("duration_s needs whole milliseconds, not " + Shown(request.durationS));
        if (periodMs < 1) throw py::value_error("duration_s needs a period_ms of at least 1");
        points = static_cast<std::int64_t>(std::round(milliseconds)) / periodMs;
    }
    if (const auto problem = rules::LongLogProblem(points, IsHdfRecordPath(request.path))) {
        throw py::value_error(*problem);
    }
    return points;
}

// While it lives, a wait of the link on this thread looks for Ctrl+C as often
// as LinkStop::kPollInterval, so that a reset or a search taking seconds
// still ends within a fraction of one; the session's verb then throws
// StoppedException with the interpreter's KeyboardInterrupt set.
class InterruptCheck {
  public:
    explicit InterruptCheck(CaptureSession& session) : session(session) {
        session.SetInterruptCheck([] {
            py::gil_scoped_acquire acquire;
            return PyErr_CheckSignals() != 0;
        });
    }
    ~InterruptCheck() { session.SetInterruptCheck({}); }

    InterruptCheck(const InterruptCheck&) = delete;
    InterruptCheck& operator=(const InterruptCheck&) = delete;

  private:
    CaptureSession& session;
};

}  // namespace

// A session's workers report here; the only worker a Device runs is a log's,
// whose failure the run itself keeps and the log raises.
class Device::WorkerErrors : public WorkerErrorSink {
  public:
    void OnWorkerError(const WorkerError&) noexcept override {}
};

Device::Device(std::optional<std::string> serialNumber, py::handle commands,
               std::optional<std::string> simulate)
    : workerErrors(std::make_unique<WorkerErrors>()),
      readAhead(static_cast<int>(CheckedNumber(rules::kReadAhead, "read_ahead", commands))) {
    if (serialNumber && serialNumber->empty())
        throw py::value_error("device must be a serial number, not ''");
    try {
        // A simulator the script chose is its own, beside the environment's.
        const auto manager =
            simulate ? std::make_shared<DeviceManager>(MakeUsbDriverFromEnvironment(std::string(), simulate))
                     : DeviceManager::ForEnvironment();
        driver = manager->DriverFor("a tz4870.Device", serialNumber);
    } catch (const std::invalid_argument& error) {
        Raise(FailureKind::Configuration, error.what());
    }
    session = std::make_unique<CaptureSession>(driver, *workerErrors);
    try {
        const InterruptCheck check(*session);
        py::gil_scoped_release release;
        session->OpenLink(true);
    } catch (const HardwareException& error) {
        session.reset();
        RaiseHardware(error, *driver);
    } catch (const StoppedException&) {
        session.reset();
        throw py::error_already_set();
    }
    serial = session->SerialNumber();
}

Device::~Device() {
    py::gil_scoped_release release;
    session.reset();
}

void Device::Close() {
    py::gil_scoped_release release;
    std::lock_guard lock(busy);
    if (closed) return;
    // The session stays for the board's properties; the controller, and
    // its claim, go now.
    session->Stop();
    session->CloseLink();
    closed = true;
}

bool Device::Closed() const {
    return closed;
}

CaptureSession& Device::Open() const {
    if (closed) throw py::value_error("the device is closed");
    return *session;
}

void Device::EnsureLink() {
    if (!session->HasLink()) session->OpenLink(true);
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
    // One copy, so that the three values belong to the same board even if EnsureLink replaces it
    // meanwhile.
    const BoardInfo info = Board();
    return DisplayModel{DisplayUnits::Volts, info.DefaultRefVoltage(), info.resolutionBits, info.spanFactor}
        .Scale();
}

std::string Device::Serial() const {
    return serial;
}

py::object Device::Capture(py::handle n, bool times) {
    const auto count = static_cast<std::int64_t>(CheckedNumber(rules::kCaptureCount, "n", n));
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
        const InterruptCheck check(capture);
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
    } catch (const StoppedException&) {
        interrupted = true;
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
    if (closed) {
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
    const FailureKind kind = KindOf(error);
    Raise(kind, prefix + (kind == FailureKind::DeviceOpen ? WithOpenFailures(error.what(), *driver)
                                                          : std::string(error.what())));
}

py::dict Device::Log(const LogRequest& request) {
    const auto periodMs = static_cast<std::int32_t>(
        request.periodMs.is_none() ? 100 : CheckedNumber(rules::kLogPeriodMs, "period_ms", request.periodMs));
    const std::int64_t points = PointsOf(request, periodMs);
    const std::optional<double> refVoltage =
        CheckedOptional(rules::kLogRefVoltage, "ref_voltage", request.refVoltage);
    std::unique_lock lock(busy, std::defer_lock);
    {
        py::gil_scoped_release release;
        lock.lock();
    }
    CaptureSession& logger = Open();
    // A pipe would hold the run in its open for good; a folder or a device
    // is never a log file, with force or not.
    const std::string shown = request.path.string();
    switch (CheckOutputPath(request.path, {}, request.force)) {
        case OutputProblem::None:
            break;
        case OutputProblem::Exists:
            Raise(FailureKind::File,
                  "\"" + shown + "\" exists; pass force=True to overwrite an existing log file");
        case OutputProblem::IsFolder:
            Raise(FailureKind::File, "'" + shown + "' is a folder; name a file in it");
        case OutputProblem::IsInput:
        case OutputProblem::NotRegular:
            Raise(FailureKind::File, "'" + shown + "' is not a regular file");
    }
    try {
        py::gil_scoped_release release;
        EnsureLink();
    } catch (const HardwareException& error) {
        RaiseHardware(error, *driver);
    }
    std::optional<Publisher> publisher;
    if (request.publish) publisher.emplace(*request.publish, logger);
    const BoardInfo board = Board();
    RecordInfo info;
    info.part = ToFileText(board.partName);
    info.bits = board.resolutionBits;
    info.refVoltage = refVoltage.value_or(board.DefaultRefVoltage());
    info.span = board.spanFactor;
    info.serial = logger.SerialNumber();
    info.startUtc = UtcNowIso8601();
    info.periodMs = periodMs;
    info.announced = points;
    logger.SetReadAhead(readAhead);
    try {
        py::gil_scoped_release release;
        logger.StartLog(request.path, info, periodMs);
    } catch (const DataFileError& error) {
        Raise(FailureKind::File, error.what());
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
        if (cancelFailure)
            Raise(FailureKind::File, *cancelFailure + "\nLogging stopped: " + run.WrittenText());
        if (error.matches(PyExc_KeyboardInterrupt)) {
            PyErr_SetString(PyExc_KeyboardInterrupt,
                            ("Logging cancelled: " + run.WrittenText() + " (no END line)").c_str());
            throw py::error_already_set();
        }
        throw;
    } catch (const DataFileError& error) {
        Raise(FailureKind::File, std::string(error.what()) + "\nLogging stopped: " + run.WrittenText());
    }
    if (const auto error = run.Failure()) {
        Raise(error->fault == WorkerError::Fault::Reset ? FailureKind::DeviceReset : FailureKind::Read,
              error->caption + ": " + error->text + "\nLogging ended early: " + run.WrittenText());
    }
    const LogRun::Summary summary = run.Spacing();
    py::dict result;
    result["points"] = summary.points;
    result["seconds"] = summary.seconds;
    result["ms_per_point"] = summary.msPerPoint ? py::object(py::float_(*summary.msPerPoint)) : py::none();
    result["message"] = "Logging complete.";
    if (publisher) result["publish"] = publisher->Finish();
    return result;
}

}  // namespace tz4870::python
