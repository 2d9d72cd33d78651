/*
 * Collects from one or several boards side by side and publishes each until a signal arrives or no
 * collection is left running. Arguments are settled first, then a driver and session are made per
 * board, then come the links, the publishers and last the collections; the later steps skip a
 * board whose link did not open. The calling thread merely polls. After the wait it stops the
 * boards in the order given, reads the error kept for each and returns the first status that is
 * not success.
 */
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <thread>

#include "acquisition/Exceptions.h"
#include "platform/text/NumberText.h"
#include "session/CaptureSession.h"
#include "session/KeptWorkerError.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliDriver.h"
#include "tools/cli/CliOptions.h"
#include "tools/cli/CliPublisher.h"
#include "tools/cli/CommonOptions.h"
#include "tools/cli/ControllerListing.h"
#include "tools/cli/InterruptGuard.h"

namespace tz4870 {

namespace {

// How often the command looks for a signal or a collection that ended by
// itself; the collections and the publishers run on their own threads.
constexpr auto kLookEvery = std::chrono::milliseconds(50);
// Must differ from each exit status a board can end with, as it marks a board that has none yet.
constexpr int kRunning = -1;

// Held through unique_ptr, so the address of `errors` stays put while the vector of boards grows.
// `session` is declared after the driver and the error store it is built with, and so is destroyed
// before them.
struct Board {
    std::optional<std::string> serial;
    std::shared_ptr<UsbDriver> driver;
    KeptWorkerError errors;
    std::unique_ptr<CaptureSession> session;
    int status = kRunning;  // the exit status it would give alone, once it has one
};

// The status is tested first, so a board whose link did not open is never asked about its worker.
// A worker that ended by itself leaves its board at kRunning until Monitor stops it, hence the
// second test.
bool AnyCollecting(const std::vector<std::unique_ptr<Board>>& boards) {
    return std::any_of(boards.begin(), boards.end(), [](const auto& board) {
        return board->status == kRunning && board->session->WorkerRunning();
    });
}

int Monitor(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> devices;
    bool all = false;
    int readAhead = 1;
    std::optional<double> refVoltage;
    PublishOptions publish;
    CliOptions options("monitor", " (see --help)", CliOptions::MissingValue::NeedsValue);
    AddDevicesOption(options, devices, all);
    AddReadAheadOption(options, readAhead);
    AddRefOption(options, refVoltage);
    AddPublishOptions(options, publish);
    if (!options.Parse(args, err)) return kExitUsage;
    if (publish.url.empty()) {
        options.Fail("--publish URL is required", err);
        return kExitUsage;
    }
    // --all overwrites the list of devices below, so serials given beside it would be lost.
    if (all && !devices.empty()) {
        options.Fail("--all and --device exclude each other", err);
        return kExitUsage;
    }
    if (all) {
        const auto listed = ListedControllers(err);
        if (!listed) return kExitUsage;
        devices = *listed;
        if (devices.empty()) {
            err << "No device detected\n";
            return 3;
        }
    }

    const bool several = devices.size() > 1;
    std::vector<std::unique_ptr<Board>> boards;
    // With no device named the loop still runs once, with `serial` left unset for MakeCliDriver.
    for (std::size_t i = 0; i < std::max<std::size_t>(devices.size(), 1); ++i) {
        auto board = std::make_unique<Board>();
        if (!devices.empty()) board->serial = devices[i];
        board->driver = MakeCliDriver(err, board->serial);
        if (!board->driver) return kExitUsage;
        board->session = std::make_unique<CaptureSession>(board->driver, board->errors);
        board->session->SetReadAhead(readAhead);
        boards.push_back(std::move(board));
    }
    // `serial` can be dereferenced here because with more than one board each was given its serial
    // from `devices`. A lone board's messages carry no prefix.
    const auto prefix = [several](const Board& board) {
        return several ? Printable(*board.serial) + ": " : std::string();
    };
    // In place before the first link is opened, so that the checks below can tell a signal from a
    // fault while opening.
    const InterruptGuard interruptGuard;
    for (auto& board : boards) {
        try {
            board->session->OpenLink(true);
        } catch (const HardwareException& error) {
            // A signal while opening counts as a normal stop: the exception goes unreported and
            // the result is success, even if an earlier board had failed.
            if (InterruptGuard::Interrupted()) return kExitOk;
            err << prefix(*board);
            board->status = ReportHardwareError(error, *board->driver, err);
        }
    }
    if (InterruptGuard::Interrupted()) return kExitOk;
    // A publisher, and so a broker connection, per board: a last will
    // belongs to a connection, and each board's status needs its own
    // "offline" should the monitor die.
    std::vector<std::unique_ptr<CliPublisher>> publishers(boards.size());
    // Declared after `publishers`, so on every return from here on it is destroyed first, while
    // they still exist.
    const CliPublisher::FinishAllAtExit finishPublishing(publishers, err);
    for (std::size_t i = 0; i < boards.size(); ++i) {
        Board& board = *boards[i];
        if (board.status != kRunning) continue;
        board.session->SetReferenceVoltage(refVoltage.value_or(board.session->Board().DefaultRefVoltage()));
        // Start gives null on failure and leaves the exit status here; that ends the command for
        // all boards, before any has begun collecting.
        int status = kExitOk;
        publishers[i] = CliPublisher::Start(publish, *board.session, "monitor", err, status, prefix(board));
        if (!publishers[i]) return status;
        // Publishing is all a monitor does: a refused login ends it.
        if (publishers[i]->Refused()) return kExitFile;
    }

    // A loop of its own, so that no board collects until the publishers of all opened boards have
    // started.
    for (auto& board : boards)
        if (board->status == kRunning) board->session->StartCollection();
    while (!InterruptGuard::Interrupted() && AnyCollecting(boards)) std::this_thread::sleep_for(kLookEvery);
    // The first failure in board order counts, not the first in time: statuses 0, 5 and 6 give 5,
    // because later boards cannot change it once it is nonzero.
    int status = kExitOk;
    for (auto& board : boards) {
        if (board->status == kRunning) {
            board->session->StopCollection();
            board->status = kExitOk;
            // Looked up only after StopCollection, also for a worker that ended by itself. A reset
            // fault gives 7, any other 6.
            if (const auto error = board->errors.Error()) {
                err << prefix(*board) << error->caption << ": " << error->text << '\n';
                board->status = error->fault == WorkerError::Fault::Reset ? 7 : 6;
            }
        }
        if (status == kExitOk) status = board->status;
    }
    if (status == kExitOk) out << "Monitoring stopped.\n";
    return status;
}

// Registers Monitor at static initialisation. The exit statuses in the help text are partly plain
// numbers in the code above, so the two must change together.
const CliRegistration registration({
    "monitor",
    "collect continuously and publish to an MQTT broker until stopped",
    "usage: tz4870-cli monitor --publish URL [--read-ahead K] [--ref VOLTS]\n"
    "                          [--device SERIAL]... [--all] [--mqtt-... options]\n\n"
    "The station's agent: finds the controller, collects as the window's Collect\n"
    "does, and publishes the station's status, its figures once a second and\n"
    "every code to the broker, until SIGINT or SIGTERM. The broker going away\n"
    "never stops the collection: codes wait in a bounded queue and go out when it\n"
    "returns, the oldest dropped (and counted, and published as a gap) beyond it.\n"
    "Several boards are collected together, each published as a station of its\n"
    "own, under its own topics and connection (its own last will); a board that\n"
    "fails ends its own collection, told after its serial number, and the others\n"
    "go on.\n\n"
    "  --publish URL      mqtt://[user@]host[:port][/prefix] or mqtts://... (TLS),\n"
    "                     prefix default tz4870; topics PREFIX/HOST/SERIAL/status,\n"
    "                     figures, codes and run (see Publishing in the README)\n"
    "  --read-ahead K     keep up to K sample commands on their way, 1 to 64\n"
    "  --ref VOLTS        reference voltage for the figures in volts (default the\n"
    "                     part's: 5.0 for part codes 12 to 14, else 4.096)\n"
    "  --device SERIAL    use only the device listed under SERIAL (default\n"
    "                     TZ4870_DEVICE); given several times, monitors those\n"
    "                     boards together\n"
    "  --all              monitor every controller tz4870-cli list shows\n"
    "  --mqtt-ca FILE     certificate authorities for mqtts (default the system's)\n"
    "  --mqtt-password-file FILE  the broker password, first line of FILE\n"
    "                     (default TZ4870_MQTT_PASSWORD; never on the command line)\n"
    "  --mqtt-queue MB    codes kept while the broker is slow or away, 1 to 4096\n"
    "                     (default 64; beyond it the oldest are dropped and counted)\n"
    "  --mqtt-linger S    at the end, wait up to S seconds for the broker to take\n"
    "                     what is queued, 0 to 3600 (default 10)\n\n"
    "Exit status: 0 stopped by a signal; 2 usage; 3 no controller; 4 no supported\n"
    "board; 5 cannot open; 6 read failed; 7 reset failed; 8 the broker refused the\n"
    "login or the password file cannot be read. With several boards, the status\n"
    "of the first board in the order given that failed.\n",
    Monitor,
});

}  // namespace

}  // namespace tz4870
