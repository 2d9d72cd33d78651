/*
 * Runs one data-logging run from the command line and picks the path for several boards. Log
 * parses and checks the arguments, then calls LogOne for a single device or LogSeveralBoards for
 * more. LogOne settles the output path, takes over signals, searches for the controller, fills in
 * the file header, starts the optional publisher and then polls the run until it ends, fails or is
 * cancelled. The order matters: nothing is written before the path is accepted and the search is
 * over. Each ending has its own message and exit status, and with --json a run that started also
 * ends in one object on stdout.
 */
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <ostream>

#include "acquisition/Exceptions.h"
#include "datafiles/DataFileError.h"
#include "datafiles/DataFileHeader.h"
#include "datafiles/RecordInfo.h"
#include "datafiles/RecordWriter.h"
#include "datafiles/RotatingRecordWriter.h"
#include "platform/text/NumberText.h"
#include "rules/OutputPath.h"
#include "rules/RequestRules.h"
#include "session/CaptureSession.h"
#include "session/KeptWorkerError.h"
#include "session/LogRun.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliDriver.h"
#include "tools/cli/CliOptions.h"
#include "tools/cli/CliPublisher.h"
#include "tools/cli/CommonOptions.h"
#include "tools/cli/ControllerListing.h"
#include "tools/cli/InterruptGuard.h"
#include "tools/cli/LogOptions.h"
#include "tools/cli/LogReport.h"
#include "tools/cli/LogSeveralBoards.h"

namespace tz4870 {

namespace {

// The shell's usual status for SIGINT, 128 + 2; SIGTERM ends with the same one here.
constexpr int kExitCancelled = 130;
// How often a run's progress is redrawn and a signal looked for, while the
// command waits for the run to end.
constexpr auto kProgressPeriod = std::chrono::milliseconds(50);

// The whole number `rule` allows in `text`, or nothing.
std::optional<std::int32_t> WholeBy(const NumberRule& rule, const std::string& text) {
    // Digits only, as the dialog's fields take them: no sign.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    // Only digits get this far: "+5", "1.5" and "1e2" are already refused, and the rule still has
    // to accept the value.
    const auto value = rule.Parse(text);
    if (!value) return std::nullopt;
    // Sound only for rules whose range fits 32 bits, as the period (up to 1000) and the read-ahead
    // (up to 64) do.
    return static_cast<std::int32_t>(*value);
}

// The same for the long counts of points.
std::optional<std::int64_t> LongBy(const NumberRule& rule, const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const auto value = rule.Parse(text);
    if (!value) return std::nullopt;
    // Kept at 64 bits because a record may take 100000000000 points, far above the 2147483647 that
    // WholeBy could return.
    return static_cast<std::int64_t>(*value);
}

// False after telling `err` what is wrong with the arguments.
bool ParseOptions(const std::vector<std::string>& args, LogOptions& options,
                  std::vector<std::string>& devices, bool& all, std::ostream& err) {
    // Works in two stages: the handlers registered here store single values while Parse runs, and
    // the checks after it compare options with each other, which has to wait because they may come
    // in any order.
    CliOptions parser("log", " (see --help)", CliOptions::MissingValue::NeedsValue);
    std::string output;
    // Held apart from options.points, whose default of 100 would hide whether --points was given;
    // the conflict with --time depends on that.
    std::optional<std::int64_t> points;
    AddDevicesOption(parser, devices, all);
    parser.Flag("-f,--force", options.force);
    parser.Flag("--json", options.json);
    AddOutputOption(parser, output);
    // The handlers capture by reference, so Parse has to run while these locals exist. Each one
    // passes Store the parsed value, or nothing, together with the complaint to make about it.
    parser.Value("--points", [&points](const std::string& value) {
        return CliOptions::Store(points, LongBy(rules::kLongLogPoints, value),
                                 "--points needs " + std::string(rules::kLongLogPoints.needs) + ", not '" +
                                     value + "' (see --help)");
    });
    parser.Value("--time", [&options](const std::string& value) {
        return CliOptions::Store(
            options.seconds, rules::ParseLongDuration(value),
            "--time needs " + std::string(rules::kLongDurationNeeds) + ", not '" + value + "' (see --help)");
    });
    parser.Value("--rotate-points", [&options](const std::string& value) {
        return CliOptions::Store(options.rotation.points, LongBy(rules::kRotatePoints, value),
                                 "--rotate-points needs " + std::string(rules::kRotatePoints.needs) +
                                     ", not '" + value + "' (see --help)");
    });
    parser.Value("--rotate", [&options](const std::string& value) {
        const auto seconds = rules::ParseLongDuration(value);
        std::optional<std::int64_t> intervalNs;
        // Held in nanoseconds: 0:01:30 is 90 s and becomes 90000000000. A zero duration leaves the
        // value empty and so gets the same message as unreadable text. The longest duration, 30
        // days, is 2592000 s or about 2.6e15 ns, well inside 64 bits.
        if (seconds && *seconds > 0) intervalNs = *seconds * 1000000000LL;
        return CliOptions::Store(options.rotation.intervalNs, intervalNs,
                                 "--rotate needs " + std::string(rules::kLongDurationNeeds) +
                                     ", above 0, not '" + value + "' (see --help)");
    });
    parser.Value("--period", [&options](const std::string& value) {
        return CliOptions::Store(options.periodMs, WholeBy(rules::kLogPeriodMs, value),
                                 "--period needs " + std::string(rules::kLogPeriodMs.needs) + ", not '" +
                                     value + "' (see --help)");
    });
    parser.Value("--read-ahead", [&options](const std::string& value) {
        return CliOptions::Store(options.readAhead, WholeBy(rules::kReadAhead, value),
                                 "--read-ahead needs " + std::string(rules::kReadAhead.needs) + ", not '" +
                                     value + "' (see --help)");
    });
    parser.Value("--ref", [&options](const std::string& value) {
        return CliOptions::Store(
            options.refVoltage, rules::kLogRefVoltage.Parse(value),
            "--ref needs " + std::string(rules::kLogRefVoltage.needs) + ", not '" + value + "' (see --help)");
    });
    AddPublishOptions(parser, options.publish);
    if (!parser.Parse(args, err)) return false;
    // An -o that was not given leaves the string empty.
    if (output.empty()) return parser.Fail("-o FILE is required", err);
    if (all && !devices.empty()) return parser.Fail("--all and --device exclude each other", err);
    // --all is refused even if it would find a single board, because the number of boards is not
    // known until the search. One --device is still one board and passes.
    if (options.json && (all || devices.size() > 1))
        return parser.Fail("--json logs one board; it cannot be given with several", err);
    if (options.rotation.Any() && (all || devices.size() > 1))
        return parser.Fail("--rotate-points and --rotate log one board; they cannot be given with several",
                           err);
    options.output = output;
    if (points && options.seconds) return parser.Fail("--points and --time exclude each other", err);
    // Without --points the default stays, unless --time replaces it just below.
    options.points = points.value_or(options.points);
    if (options.seconds) {
        // A period of 0 is allowed for a run counted in points, but here it would be the divisor.
        if (options.periodMs < 1) return parser.Fail("--time needs a --period of at least 1 ms", err);
        // Multiplied before dividing so that short runs keep their points, then rounded down: 10 s
        // at 300 ms is 10000 / 300 = 33 points.
        options.points = *options.seconds * 1000 / options.periodMs;
    }
    // Comes last because the count may stem from --points, --time or the default, and its limit
    // depends on whether the file name asks for an HDF5 record or a text file.
    if (const auto problem = rules::LongLogProblem(options.points, IsHdfRecordPath(options.output))) {
        return parser.Fail(*problem, err);
    }
    return true;
}

void ShowProgress(std::ostream& err, std::int64_t written, std::int64_t points, double elapsedSeconds,
                  std::int32_t periodMs) {
    // The carriage return draws over the previous line. The trailing spaces wipe what a longer
    // text left behind, as when 10:00:00 becomes 9:59:59, and the flush is needed because no
    // newline follows.
    err << '\r' << ProgressText(written, points) << "  "
        << TimeLeftText(written, points, elapsedSeconds, periodMs) << "  " << std::flush;
}

// With --json, the run's end as one object on stdout, whichever way it
// ended: the spacing a script needs for its analysis, and the end message.
void ShowSummary(std::ostream& out, const LogRun& run, const std::string& message) {
    const LogRun::Summary summary = run.Spacing();
    QJsonObject object{{"points", static_cast<qint64>(summary.points)},
                       {"seconds", summary.seconds},
                       {"message", QString::fromStdString(message)}};
    // Without a spacing the key is still written, as null, so a script can rely on finding it.
    object.insert("ms_per_point", summary.msPerPoint ? QJsonValue(*summary.msPerPoint) : QJsonValue());
    out << QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() << '\n';
}

int LogOne(const std::optional<std::string>& device, const LogOptions& options, std::ostream& out,
           std::ostream& err) {
    // A folder, a pipe or a device is never a log file, with --force or not
    // (a pipe would block the run in its open).
    // A rotated run writes numbered files beside the name, and must not
    // overwrite any part of an older set.
    const std::optional<std::filesystem::path> older =
        options.rotation.Any() ? ExistingRotatedFile(options.output) : std::nullopt;
    // With rotation the typed name is not the file to check: for NAME.h5 the first one written is
    // NAME_0001.h5.
    const std::filesystem::path first =
        options.rotation.Any() ? RotatedPath(options.output, 1) : options.output;
    const OutputProblem problem = CheckOutputPath(first, {}, options.force);
    // Both tests are needed: a leftover later part refuses the run even when the first part's name
    // is free. The message then names the file that was found, not the one about to be written.
    if (problem == OutputProblem::Exists || (older && !options.force)) {
        err << "tz4870-cli log: \"" << (older ? *older : first).string()
            << "\" exists; add --force to overwrite an existing log file\n";
        return kExitFile;
    }
    // An existing file has been dealt with above in this command's own words; CheckOutput reports
    // what is left, and its result is the exit status.
    if (problem != OutputProblem::None) return CheckOutput("log", first.string(), {}, true, err);

    const auto driver = MakeCliDriver(err, device);
    if (!driver) return kExitUsage;
    // Declared before the session that is given it, so that it is destroyed after the session.
    KeptWorkerError workerError;
    CaptureSession session(driver, workerError);
    session.SetReadAhead(options.readAhead);
    // Taken over before the search, which can take seconds: a signal during
    // it cancels the run before any file is written.
    InterruptGuard interruptGuard;
    try {
        session.OpenLink(true);
    } catch (const HardwareException& error) {
        // The signal may have cut one of the search's reads short.
        if (!InterruptGuard::Interrupted()) return ReportHardwareError(error, *driver, err);
    }
    // Also reached after a failed search if a signal came, so that cancelling wins over the
    // hardware error the signal may have caused. A signal during a search that succeeded is caught
    // here as well.
    if (InterruptGuard::Interrupted()) {
        err << "Logging cancelled during the device search: nothing written\n";
        return kExitCancelled;
    }
    const BoardInfo& board = session.Board();
    // --ref wins over the board's default. The same value goes into the header and to the session,
    // so the two cannot differ.
    const double refVoltage = options.refVoltage.value_or(board.DefaultRefVoltage());
    RecordInfo info;
    info.part = ToFileText(board.partName);
    info.bits = board.resolutionBits;
    info.refVoltage = refVoltage;
    info.span = board.spanFactor;
    info.serial = session.SerialNumber();
    // Taken before the publisher and the run start, so it lies a little ahead of the first sample.
    info.startUtc = UtcNowIso8601();
    info.periodMs = options.periodMs;
    // The number asked for, not the number reached: a cancelled run leaves a file with fewer
    // points than it announces.
    info.announced = options.points;
    // Set ahead of the publisher and the run, which both work with this session.
    session.SetReferenceVoltage(refVoltage);
    std::unique_ptr<CliPublisher> publisher;
    if (!options.publish.url.empty()) {
        int status = kExitOk;
        // Start fills in `status` when it returns nothing, and that becomes the exit status; no
        // log file has been started by then.
        publisher = CliPublisher::Start(options.publish, session, "log", err, status);
        if (!publisher) return status;
    }
    // Declared after the session and the publisher, so on each return below it is destroyed before
    // them, while both still exist.
    const CliPublisher::FinishAtExit finishPublishing(publisher, err);

    // Redraws are for a terminal only; in a redirected stderr they would pile up as one long line
    // of carriage returns.
    const bool progress = isatty(STDERR_FILENO) != 0;
    // Bound before StartLog and read long after it, so the session has to keep the same LogRun
    // object throughout.
    const LogRun& run = session.CurrentLogRun();
    try {
        session.StartLog(options.output, info, options.periodMs, options.rotation);
    } catch (const DataFileError& error) {
        // No run started: there is nothing it could have written.
        err << "tz4870-cli log: " << error.what() << '\n';
        return kExitFile;
    }
    // A steady clock, so that setting the system time during a run does not upset the time left.
    const auto started = std::chrono::steady_clock::now();
    try {
        // Each pass looks for a signal, advances the run, redraws the progress and then waits
        // briefly. The signal comes first, so that one arriving during the wait is acted on before
        // more work is done.
        for (;;) {
            if (InterruptGuard::Interrupted()) {
                // Cancelled before the message is built, so that its count is taken after the run
                // was told to stop. A DataFileError thrown here goes to the handler below and ends
                // with kExitFile, not 130.
                session.CancelLog();
                if (progress) err << '\n';
                const std::string message = "Logging cancelled: " + run.WrittenText() + " (no END line)";
                err << message << '\n';
                ShowRate(err, run, progress);
                if (options.json) ShowSummary(out, run, message);
                return kExitCancelled;
            }
            const LogRun::Tick tick = session.AdvanceLog();
            if (progress) {
                const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
                ShowProgress(err, run.PointsWritten(), options.points, elapsed.count(), options.periodMs);
            }
            // Tested after the redraw, so that the final count is what stays on the screen.
            if (tick == LogRun::Tick::Ended) break;
            // The deadline bounds the wait to 50 ms, so that signals and the progress line get
            // their turn during a long run.
            run.WaitForEnd(std::chrono::steady_clock::now() + kProgressPeriod);
        }
    } catch (const DataFileError& error) {
        // Trouble with the file arrives as an exception, whereas a fault on the board ends the run
        // in the ordinary way and is read from run.Failure() after the loop.
        if (progress) err << '\n';
        err << "tz4870-cli log: " << error.what() << '\n';
        const std::string message = "Logging stopped: " + run.WrittenText();
        err << message << '\n';
        ShowRate(err, run, progress);
        if (options.json) ShowSummary(out, run, message);
        return kExitFile;
    }
    if (progress) err << '\n';
    // A run that ended need not be complete. After a failed reset the file still gets its END
    // line, so this message and the exit status are what tell the difference.
    if (const auto error = run.Failure()) {
        err << error->caption << ": " << error->text << '\n';
        const std::string message = "Logging ended early: " + run.WrittenText();
        err << message << '\n';
        ShowRate(err, run, progress);
        if (options.json) ShowSummary(out, run, message);
        // Only a reset fault has a status of its own; other worker faults count as failed reads.
        return ExitStatusOf(error->fault == WorkerError::Fault::Reset ? FailureKind::DeviceReset : FailureKind::Read);
    }
    // With --json the plain line is left out, because stdout must hold a single object; the
    // message travels inside it.
    if (options.json) {
        ShowSummary(out, run, "Logging complete.");
    } else {
        out << "Logging complete.\n";
    }
    ShowRate(err, run, progress);
    return kExitOk;
}

int Log(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> devices;
    bool all = false;
    LogOptions options;
    if (!ParseOptions(args, options, devices, all, err)) return kExitUsage;
    if (!all && devices.size() <= 1) {
        // Without --device nothing is passed on, which leaves the choice to the default device,
        // TZ4870_DEVICE in the help.
        return LogOne(devices.empty() ? std::nullopt : std::optional(devices.front()), options, out, err);
    }
    if (all) {
        // No list at all is a usage error, while an empty list means that the search worked and
        // found no device.
        const auto listed = ListedControllers(err);
        if (!listed) return kExitUsage;
        devices = *listed;
        if (devices.empty()) {
            err << "No device detected\n";
            return 3;
        }
    }
    // --all comes here even when it found one board, so its messages then carry the serial prefix
    // that LogOne does not print.
    return LogSeveralBoards(devices, options, out, err);
}

// The first literal is wrapped in std::string so that + can join the pieces with kPublishHelp; two
// bare literals cannot be added.
const CliRegistration registration({
    "log",
    "log samples to a data file, as the Data Logging dialog does",
    std::string("usage: tz4870-cli log -o FILE [--points N | --time H:M:S] [--period MS] [--ref VOLTS]\n") +
        "                      [--rotate-points N] [--rotate H:M:S]\n"
        "                      [--read-ahead K] [--device SERIAL]... [--all] [--force] [--json]\n"
        "                      [--publish URL]\n\n"
        "Runs a data-logging run exactly as the window's Data Logging dialog starts it:\n"
        "finds the controller, writes the data-file header to FILE announcing the\n"
        "points to log, reads one sample per period, appends them to FILE batch by\n"
        "batch and ends the file with END. A FILE ending in .h5 is an HDF5 record\n"
        "instead: datasets codes (int32) and times_ns (int64 host times), the board\n"
        "and run as attributes, complete true at the end; written in single-writer\n"
        "mode and flushed at least every second and 65536 codes, so that a killed\n"
        "run leaves every code to its last flush (open it with h5py's swmr=True).\n\n"
        "  -o, --output FILE  the log file (an existing file needs --force)\n"
        "  --points N         points to log (default 100): up to 100000000000 to a\n"
        "                     record, 2147483647 to a text file\n"
        "  --time H:M:S       log for this long instead: points = time / period\n"
        "                     (hours 0 to 720, minutes and seconds 0 to 60, at most\n"
        "                     30 days; period >= 1)\n"
        "  --rotate-points N  start a new file every N points: FILE's name numbered\n"
        "                     NAME_0001.h5, NAME_0002.h5, ... (or .adc), each a\n"
        "                     whole record of its own, ended at its seam (one board)\n"
        "  --rotate H:M:S     start a new file once a file spans this much host time\n"
        "                     (with --rotate-points, whichever comes first)\n"
        "  --period MS        pause between samples in milliseconds, 0 to 1000\n"
        "                     (default 100)\n"
        "  --ref VOLTS        reference voltage for the header, above 0 to 10.5 (default\n"
        "                     the part's: 5.0 for part codes 12 to 14, else 4.096)\n"
        "  --read-ahead K     with --period 0, keep up to K sample commands on their\n"
        "                     way, 1 to 64 (default 1; untested on hardware)\n"
        "  -f, --force        overwrite FILE if it exists\n"
        "  --json             end with one JSON object on stdout, however the run\n"
        "                     ended: points (written), seconds (first to last),\n"
        "                     ms_per_point (null below two points) and message (the\n"
        "                     end message, \"Logging complete.\" or why not)\n"
        "  --device SERIAL    log only from the device listed under SERIAL (default\n"
        "                     TZ4870_DEVICE); given several times, logs those boards\n"
        "                     together\n"
        "  --all              log every controller tz4870-cli list shows together\n" +
        std::string(kPublishHelp) +
        "\n"
        "Several boards are logged at the same time, each reset before any is read,\n"
        "each into its own file, exactly the file it would give alone: {serial} and\n"
        "{part} in FILE are replaced by the board's; without them the files are\n"
        "numbered as successive Data Logging runs are (run_1.adc, run_2.adc, ...).\n"
        "One board's fault ends its own file; the others go on. stdout tells each\n"
        "board's end and how far apart the boards' first samples were. With\n"
        "--publish, every board is published as a station of its own, under its own\n"
        "topics and connection (its own last will); its losses are said after its\n"
        "serial number.\n\n"
        "Progress and the time left are shown on stderr when it is a terminal, and\n"
        "at the end the spacing the points really had (\"2000 points in 3.6 s, 1.8 ms\n"
        "per point\"): the period plus one round trip, the --period to analyse with.\n"
        "Ctrl-C or SIGTERM cancels like the Cancel button: FILE keeps the samples read\n"
        "so far, without END, and the exit status is 130 for both; during the device\n"
        "search they cancel once it ends, before FILE is written.\n\n"
        "Exit status: 0 complete; 2 usage; 3 no controller; 4 no supported board;\n"
        "5 cannot open; 6 read failed; 7 reset failed (the file still gets END);\n"
        "8 FILE cannot be written; 130 cancelled. With several boards: 0 when every\n"
        "board completed, else the status of the first board (in the order given)\n"
        "that did not, as it would give alone.\n",
    Log,
});

}  // namespace

}  // namespace tz4870
