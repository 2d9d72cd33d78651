/*
 * Logs several boards at once from one thread, each with its own driver, session, file and exit
 * status. The steps run in a fixed order: build the sessions, search for each controller, name and
 * check the files, set up publishing, then start the runs behind a shared start gate and poll them
 * together. A board whose search fails keeps its status and is passed over from then on, while a
 * bad name or a refused file stops the command before any run starts. At the end the spread of the
 * first samples is told, and the first status that is not a success is returned.
 */
#include "tools/cli/LogSeveralBoards.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

#include "acquisition/Exceptions.h"
#include "acquisition/StartGate.h"
#include "datafiles/DataFileError.h"
#include "datafiles/DataFileHeader.h"
#include "datafiles/NumberedNames.h"
#include "datafiles/RecordInfo.h"
#include "rules/OutputPath.h"
#include "session/CaptureSession.h"
#include "session/KeptWorkerError.h"
#include "session/LogRun.h"
#include "tools/cli/CliDriver.h"
#include "tools/cli/CliPublisher.h"
#include "tools/cli/InterruptGuard.h"
#include "tools/cli/LogReport.h"
#include "tools/cli/StartSpread.h"

namespace tz4870 {

namespace {

constexpr int kExitCancelled = 130;
constexpr auto kProgressPeriod = std::chrono::milliseconds(50);
// Lies outside the exit statuses, so until the runs begin it also marks the boards whose search
// succeeded.
constexpr int kRunning = -1;

// Members are destroyed in reverse order, so the session goes before the errors and the driver it
// was built with. `started` stays true after the run ends, which keeps a finished board in the
// progress line, while `logging` drops to false.
struct Board {
    std::string serial;
    std::shared_ptr<UsbDriver> driver;
    KeptWorkerError errors;
    std::unique_ptr<CaptureSession> session;
    std::filesystem::path file;
    int status = kRunning;  // the exit status it would give alone, once it has one
    bool started = false;   // its run began
    bool logging = false;   // its run goes on

    std::string Prefix() const { return Printable(serial) + ": "; }
};

// Keeps the low byte of each character, so the text is exact for ASCII alone. Its result passes
// through FileNamePart before it reaches a file name.
std::string Narrow(const std::wstring& wide) {
    std::string text;
    for (const wchar_t c : wide) text.push_back(static_cast<char>(c));
    return text;
}

// What a device calls itself may hold anything; in a file name only letters,
// digits, '.', '-' and '_' stay, so that no device can name a folder or
// another file.
std::string FileNamePart(const std::string& text) {
    std::string safe;
    for (const char c : text) {
        // A dot is refused as the first character, so "../x" becomes "_._x": neither a hidden file
        // nor a way up to another folder.
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_' || (c == '.' && !safe.empty());
        safe.push_back(keep ? c : '_');
    }
    return safe.empty() ? "_" : safe;
}

bool HasPlaceholder(const std::string& pattern) {
    return pattern.find("{serial}") != std::string::npos || pattern.find("{part}") != std::string::npos;
}

std::string Replaced(std::string pattern, const std::string& key, const std::string& value) {
    // The search goes on behind the inserted value, so a value that contains the key cannot keep
    // the loop running for ever.
    for (std::size_t at = pattern.find(key); at != std::string::npos;
         at = pattern.find(key, at + value.size())) {
        pattern.replace(at, key.size(), value);
    }
    return pattern;
}

// Each board's file name; false after telling `err` why they cannot be had.
bool NameFiles(std::vector<std::unique_ptr<Board>>& boards, const LogOptions& options, std::ostream& err) {
    const std::string pattern = options.output.string();
    if (!HasPlaceholder(pattern)) {
        // Numbers follow the order given and count the boards whose search failed too: if the
        // second of three is missing, the others still log to run_1 and run_3.
        const auto names = NumberedNames(options.output, boards.size());
        if (!names) {
            err << "tz4870-cli log: '" << pattern << "' gives no numbered names for " << boards.size()
                << " boards; put {serial} in the name\n";
            return false;
        }
        for (std::size_t i = 0; i < boards.size(); ++i) boards[i]->file = (*names)[i];
        return true;
    }
    for (auto& board : boards) {
        // Without a link there is no part name to ask for; the file stays empty and the comparison
        // below skips it.
        if (!board->session->HasLink()) continue;
        // The serial is put in first, but it cannot bring a "{part}" of its own, because
        // FileNamePart turns braces into '_'.
        board->file = Replaced(Replaced(pattern, "{serial}", FileNamePart(board->serial)), "{part}",
                               FileNamePart(Narrow(board->session->Board().partName)));
    }
    // Compares each pair once. Two boards with the same part under a pattern holding only {part}
    // would otherwise write to one file.
    for (std::size_t i = 0; i < boards.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (boards[i]->file.empty() || boards[i]->file != boards[j]->file) continue;
            err << "tz4870-cli log: " << Printable(boards[j]->serial) << " and "
                << Printable(boards[i]->serial) << " would both log to '" << boards[i]->file.string()
                << "'; put {serial} in the name\n";
            return false;
        }
    }
    return true;
}

// Whether the board's file may be written: not a folder, a pipe or a
// device, and not an existing file without --force.
bool FileAllowed(const Board& board, const LogOptions& options, std::ostream& err) {
    const OutputProblem problem = CheckOutputPath(board.file, {}, options.force);
    if (problem == OutputProblem::Exists) {
        err << "tz4870-cli log: \"" << board.file.string()
            << "\" exists; add --force to overwrite an existing log file\n";
        return false;
    }
    // CheckOutput is called only when a problem other than an existing file is left, and reports
    // it.
    return problem == OutputProblem::None ||
           CheckOutput("log", board.file.string(), {}, true, err) == kExitOk;
}

// Every board that started, and the time left for the slowest still logging.
std::string ProgressLine(const std::vector<std::unique_ptr<Board>>& boards, const LogOptions& options,
                         double elapsedSeconds) {
    std::string line = "\r";
    std::int64_t slowest = options.points;
    for (const auto& board : boards) {
        if (!board->started) continue;
        const std::int64_t written = board->session->CurrentLogRun().PointsWritten();
        // A finished board no longer counts, and with none logging the time left is zero. With
        // 1000 points and boards at 400 and 250 after 50 s, the slower one sets it: 0.2 s for each
        // of 750 points, or 0:02:30.
        if (board->logging) slowest = std::min(slowest, written);
        const int percent = options.points > 0 ? static_cast<int>(100 * written / options.points) : 100;
        line += Printable(board->serial) + " " + std::to_string(percent) + "% " + std::to_string(written) +
                "/" + std::to_string(options.points) + "  ";
    }
    return line + TimeLeftText(slowest, options.points, elapsedSeconds, options.periodMs) + "  ";
}

// One board's run after a tick: its end told once it has ended.
void Advance(Board& board, std::ostream& out, std::ostream& err, bool progress) {
    const LogRun& run = board.session->CurrentLogRun();
    try {
        // A run that goes on returns here; everything after this deals with an end. `logging` is
        // then cleared on each path, so the main loop does not advance this board again and its
        // end is told once.
        if (board.session->AdvanceLog() != LogRun::Tick::Ended) return;
    } catch (const DataFileError& error) {
        if (progress) err << '\n';
        err << board.Prefix() << "tz4870-cli log: " << error.what() << '\n';
        err << board.Prefix() << "Logging stopped: " << run.WrittenText() << '\n';
        ShowRate(err, run, progress, board.Prefix());
        // Caught per board and kept as its status, so the other runs continue.
        board.status = kExitFile;
        board.logging = false;
        return;
    }
    board.logging = false;
    if (const auto error = run.Failure()) {
        if (progress) err << '\n';
        err << board.Prefix() << error->caption << ": " << error->text << '\n';
        err << board.Prefix() << "Logging ended early: " << run.WrittenText() << '\n';
        ShowRate(err, run, progress, board.Prefix());
        // The same statuses LogOne gives for a failed reset and a failed read, as listed in the
        // command's help.
        board.status = error->fault == WorkerError::Fault::Reset ? 7 : 6;
        return;
    }
    out << board.Prefix() << "Logging complete: " << board.file.string() << '\n';
    ShowRate(err, run, progress, board.Prefix());
    board.status = kExitOk;
}

int Cancel(std::vector<std::unique_ptr<Board>>& boards, StartGate& gate, std::ostream& err, bool progress) {
    // Opened before the first CancelLog, so that no board is still held at the gate while its run
    // is being ended.
    gate.Open();
    if (progress) err << '\n';
    for (auto& board : boards) {
        // Boards that ended earlier have already told their end.
        if (!board->logging) continue;
        const LogRun& run = board->session->CurrentLogRun();
        try {
            board->session->CancelLog();
            err << board->Prefix() << "Logging cancelled: " << run.WrittenText() << " (no END line)\n";
        } catch (const DataFileError& error) {
            // A file that cannot be finished is reported for its own board and the loop goes on,
            // so the remaining runs are cancelled too; the exit status stays 130.
            err << board->Prefix() << "tz4870-cli log: " << error.what() << '\n';
        }
        ShowRate(err, run, progress, board->Prefix());
    }
    return kExitCancelled;
}

// Each board its own publisher and so its own broker connection: a last
// will belongs to a connection, and only a connection per board lets the
// broker mark every board's status "offline" when the command dies (one
// shared connection could carry the will of one board only).
// False, with `status` the exit status, when publishing cannot be set up.
bool StartPublishing(const std::vector<std::unique_ptr<Board>>& boards, const LogOptions& options,
                     std::vector<std::unique_ptr<CliPublisher>>& publishers, std::ostream& err, int& status) {
    for (std::size_t i = 0; i < boards.size(); ++i) {
        if (boards[i]->status != kRunning) continue;
        // `publishers` runs parallel to `boards`, and the slot of a board that is passed over
        // stays null. If one fails to start, those before it stay in the vector for the caller's
        // guard.
        publishers[i] = CliPublisher::Start(options.publish, *boards[i]->session, "log", err, status,
                                            boards[i]->Prefix());
        if (!publishers[i]) return false;
    }
    return true;
}

}  // namespace

int LogSeveralBoards(const std::vector<std::string>& serials, const LogOptions& options, std::ostream& out,
                     std::ostream& err) {
    std::vector<std::unique_ptr<Board>> boards;
    for (const auto& serial : serials) {
        auto board = std::make_unique<Board>();
        board->serial = serial;
        board->driver = MakeCliDriver(err, serial);
        if (!board->driver) return kExitUsage;
        board->session = std::make_unique<CaptureSession>(board->driver, board->errors);
        board->session->SetReadAhead(options.readAhead);
        boards.push_back(std::move(board));
    }
    // Taken over before the searches, which can take seconds: a signal
    // during them cancels the run before any file is written.
    InterruptGuard interruptGuard;
    // A failed search marks its own board only, and the others are still tried. After a signal the
    // loop stops at the first error, and the check behind it reports the cancelling.
    for (auto& board : boards) {
        try {
            board->session->OpenLink(true);
        } catch (const HardwareException& error) {
            if (InterruptGuard::Interrupted()) break;
            err << board->Prefix();
            board->status = ReportHardwareError(error, *board->driver, err);
        }
    }
    if (InterruptGuard::Interrupted()) {
        err << "Logging cancelled during the device search: nothing written\n";
        return kExitCancelled;
    }
    // Has to follow the searches, because {part} is known only once a board has answered.
    if (!NameFiles(boards, options, err)) return kExitUsage;
    for (const auto& board : boards) {
        // All files are checked before any run starts, so one refusal leaves no other board half
        // logged.
        if (board->status == kRunning && !FileAllowed(*board, options, err)) return kExitFile;
    }
    for (auto& board : boards) {
        if (board->status == kRunning)
            board->session->SetReferenceVoltage(
                options.refVoltage.value_or(board->session->Board().DefaultRefVoltage()));
    }
    // Sized once, a slot for each board, since StartPublishing fills it by index.
    std::vector<std::unique_ptr<CliPublisher>> publishers(boards.size());
    // Created before publishing starts, so that it also covers the early return when a later
    // board's publisher fails.
    const CliPublisher::FinishAllAtExit finishPublishing(publishers, err);
    if (!options.publish.url.empty()) {
        int status = kExitOk;
        if (!StartPublishing(boards, options, publishers, err, status)) return status;
    }

    // Counts the boards with an open link, as no other board is given the gate: three serials with
    // one failed search make a gate for 2.
    const auto opened =
        std::count_if(boards.begin(), boards.end(), [](const auto& b) { return b->status == kRunning; });
    const auto gate = std::make_shared<StartGate>(static_cast<int>(opened));
    for (auto& board : boards) {
        if (board->status != kRunning) continue;
        const BoardInfo& found = board->session->Board();
        RecordInfo info;
        info.part = ToFileText(found.partName);
        info.bits = found.resolutionBits;
        info.refVoltage = options.refVoltage.value_or(found.DefaultRefVoltage());
        info.span = found.spanFactor;
        info.serial = board->session->SerialNumber();
        info.startUtc = UtcNowIso8601();
        info.periodMs = options.periodMs;
        info.announced = options.points;
        // Set before StartLog, so that the run has the gate from its beginning.
        board->session->SetStartGate(gate);
        try {
            // No rotation is passed, since ParseOptions refuses it together with several boards.
            board->session->StartLog(board->file, info, options.periodMs);
            board->started = board->logging = true;
        } catch (const DataFileError& error) {
            err << board->Prefix() << "tz4870-cli log: " << error.what() << '\n';
            board->status = kExitFile;
        }
    }

    const bool progress = isatty(STDERR_FILENO) != 0;
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
        // Looked for at the top of each pass, before any board is advanced. Cancel handles all the
        // boards and gives the command's exit status.
        if (InterruptGuard::Interrupted()) return Cancel(boards, *gate, err, progress);
        for (auto& board : boards) {
            if (board->logging) Advance(*board, out, err, progress);
        }
        if (progress) {
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
            err << ProgressLine(boards, options, elapsed.count()) << std::flush;
        }
        // Waiting on the first board still logging is enough to pace the loop: the wait is bounded
        // to 50 ms, and each pass advances all the running boards. If none started, the loop ends
        // on its first pass.
        const auto running =
            std::find_if(boards.begin(), boards.end(), [](const auto& b) { return b->logging; });
        if (running == boards.end()) break;
        (*running)->session->CurrentLogRun().WaitForEnd(std::chrono::steady_clock::now() + kProgressPeriod);
    }
    if (progress) err << '\n';

    std::vector<std::optional<std::int64_t>> firstStamps;
    // One entry per board in the order given, including those that never started.
    for (const auto& board : boards) firstStamps.push_back(board->session->CurrentLogRun().FirstStampNs());
    if (const std::string spread = StartSpreadText(firstStamps); !spread.empty()) out << spread << ".\n";
    // The order given decides, not the severity or the time of the fault: statuses 0, 6 and 3
    // return 6. A started board has its status by now, because the loop ends only after Advance
    // has settled each one.
    for (const auto& board : boards) {
        if (board->status != kExitOk) return board->status;
    }
    return kExitOk;
}

}  // namespace tz4870
