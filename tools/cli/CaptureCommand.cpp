/*
 * Reads samples from one or several boards and prints their codes as text. Capture parses the
 * arguments and picks a path: CaptureOne reads on the calling thread and prints as blocks arrive,
 * while CaptureSeveral gives each board a thread that feeds BoardColumns and prints the joined
 * lines itself. On both paths the links are opened first, then any publishers start, then the
 * reading begins. The static registration at the end adds the command to the list while the
 * program starts.
 */
#include <exception>
#include <memory>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

#include "acquisition/Exceptions.h"
#include "acquisition/StartGate.h"
#include "rules/RequestRules.h"
#include "session/KeptWorkerError.h"
#include "tools/cli/BoardColumns.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliDriver.h"
#include "tools/cli/CliOptions.h"
#include "tools/cli/CliPublisher.h"
#include "tools/cli/CommonOptions.h"
#include "tools/cli/ControllerListing.h"
#include "tools/cli/StartSpread.h"

namespace tz4870 {

namespace {

constexpr auto kMaxSamples = static_cast<long long>(rules::kCaptureCount.highest);

// Small blocks: the codes reach the output about as soon as the stream's
// own buffer would let them.
constexpr std::size_t kBlock = 256;

int CaptureOne(const std::optional<std::string>& device, long long count, int readAhead,
               const PublishOptions& publish, std::ostream& out, std::ostream& err) {
    const auto driver = MakeCliDriver(err, device);
    // MakeCliDriver has already told err why, so only the status is left to give.
    if (!driver) return kExitUsage;
    // Every code is printed, so the samples are read on this thread in order
    // rather than through the display window a collection worker fills.
    KeptWorkerError noWorker;
    CaptureSession session(driver, noWorker);
    session.SetReadAhead(readAhead);
    std::unique_ptr<CliPublisher> publisher;
    // Declared after the publisher and the session, so it is destroyed before them on every return
    // path, while both still exist. It is bound to the pointer while that is still null, and Start
    // fills it in later.
    const CliPublisher::FinishAtExit finishPublishing(publisher, err);
    try {
        session.OpenLink(true);
        if (!publish.url.empty()) {
            int status = kExitOk;
            // Needs the open link, hence after OpenLink. A null result leaves the reason in
            // status, which becomes the command's own.
            publisher = CliPublisher::Start(publish, session, "capture", err, status);
            if (!publisher) return status;
        }
        session.Acquire(
            count,
            [&out](const std::vector<std::int32_t>& codes, const std::vector<std::int64_t>&) {
                for (const std::int32_t code : codes) out << code << '\n';
                // No reader for the codes (a full disk): stop reading them.
                return out.good();
            },
            kBlock);
    } catch (const HardwareException& error) {
        // The codes read before the failure go out ahead of its message.
        out.flush();
        return ReportHardwareError(error, *driver, err);
    }
    out.flush();
    return kExitOk;
}

// Several boards at once: a session and a thread each, every board reset
// before any reads (the start gate), and each board's codes in its own
// column, exactly as it would give them alone. The links are opened, and the
// publishers started, here first: a board's thread then only reads.
int CaptureSeveral(const std::vector<std::string>& serials, long long count, int readAhead,
                   const PublishOptions& publish, std::ostream& out, std::ostream& err) {
    // All drivers are made before any link is opened, so an unusable configuration ends the
    // command with no board touched.
    std::vector<std::shared_ptr<UsbDriver>> drivers;
    for (const auto& serial : serials) {
        drivers.push_back(MakeCliDriver(err, serial));
        if (!drivers.back()) return kExitUsage;
    }
    const std::size_t boards = serials.size();
    // Sized once and never grown, so no element moves while the sessions built on them exist.
    std::vector<KeptWorkerError> noWorkers(boards);
    std::vector<std::unique_ptr<CaptureSession>> sessions;
    // One slot per board. A slot is written here while the links open or later by that board's own
    // thread, and the slots are read for the report only after the joins, so they need no lock.
    std::vector<std::exception_ptr> failures(boards);
    int opened = 0;
    for (std::size_t i = 0; i < boards; ++i) {
        sessions.push_back(std::make_unique<CaptureSession>(drivers[i], noWorkers[i]));
        sessions[i]->SetReadAhead(readAhead);
        try {
            sessions[i]->OpenLink(true);
            ++opened;
        } catch (const HardwareException&) {
            // Kept rather than returned, so that the other boards still read. It is reported with
            // the later failures once all reading is over.
            failures[i] = std::current_exception();
        }
    }
    // A publisher, and so a broker connection, per board: a last will
    // belongs to a connection, and each board's status needs its own
    // "offline" should the command die.
    std::vector<std::unique_ptr<CliPublisher>> publishers(boards);
    // Declared after the sessions and the publishers, so it goes first when the function returns,
    // whichever return that is.
    const CliPublisher::FinishAllAtExit finishPublishing(publishers, err);
    // With no URL the loop never runs and every publisher stays null.
    for (std::size_t i = 0; i < boards && !publish.url.empty(); ++i) {
        if (failures[i]) continue;
        int status = kExitOk;
        publishers[i] =
            CliPublisher::Start(publish, *sessions[i], "capture", err, status, Printable(serials[i]) + ": ");
        // Returning is possible here because no reader thread runs yet. Once one does, leaving
        // without joining it would end the program through std::terminate.
        if (!publishers[i]) return status;
    }
    BoardColumns columns(boards);
    // Counts only the boards whose links opened: the others never take the gate, so of three
    // boards with one failed link the gate is made for two.
    const auto gate = std::make_shared<StartGate>(opened);
    std::vector<std::thread> readers;
    for (std::size_t i = 0; i < boards; ++i) {
        // The index is captured by value because the loop changes it while the threads run.
        // Everything else is captured by reference and must outlive the joins below.
        readers.emplace_back([&, i] {
            try {
                if (failures[i]) {
                    // Without this the column would be neither filled nor ended, and the printing
                    // loop would wait on it for ever.
                    columns.End(i);
                    return;
                }
                sessions[i]->SetStartGate(gate);
                sessions[i]->Acquire(
                    count,
                    [&columns, i](const std::vector<std::int32_t>& codes,
                                  const std::vector<std::int64_t>& stamps) {
                        return columns.Add(i, codes, stamps);
                    },
                    kBlock);
            } catch (...) {
                // An exception leaving a thread's function would end the whole program, so it is
                // carried to the main thread in the board's slot.
                failures[i] = std::current_exception();
            }
            // Reached after success and failure alike. The codes already in the column are still
            // printed, and only then does its place stay empty.
            columns.End(i);
        });
    }
    // Ends once every column is ended and empty, so by then each reader has made its last call on
    // columns.
    while (const auto line = columns.NextLine()) {
        for (std::size_t i = 0; i < line->size(); ++i) {
            if (i > 0) out << '\t';
            // An ended column prints nothing but keeps its tab, so the later boards stay in place:
            // codes 12 and -5 with an ended board between them give 12, two tabs, -5.
            if ((*line)[i]) out << *(*line)[i];
        }
        out << '\n';
    }
    out.flush();
    // Joined before the failures are looked at, which makes each thread's write to its slot
    // visible here.
    for (auto& reader : readers) reader.join();
    int status = kExitOk;
    for (std::size_t i = 0; i < boards; ++i) {
        if (!failures[i]) continue;
        err << Printable(serials[i]) << ": ";
        try {
            std::rethrow_exception(failures[i]);
        } catch (const HardwareException& error) {
            const int board = ReportHardwareError(error, *drivers[i], err);
            // Only the first failure in the order given sets the status. If boards 2 and 3 fail
            // with 6 and 5, both are reported and the command returns 6.
            if (status == kExitOk) status = board;
        }
    }
    // Read only now, when every column has ended and no stamp can still be set. An empty text
    // means there is nothing to tell.
    if (const std::string spread = StartSpreadText(columns.FirstStamps()); !spread.empty())
        err << spread << ".\n";
    return status;
}

int Capture(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> devices;
    bool all = false;
    long long count = 1000;
    int readAhead = 1;
    CliOptions options("capture", " (see --help)", CliOptions::MissingValue::Unexpected);
    AddDevicesOption(options, devices, all);
    // ParseCount accepts up to twelve digits, so the limit of a capture is checked here as well. A
    // refused value reaches Store as nothing, together with the message.
    options.Value("-n", [&count](const std::string& value) {
        const auto parsed = ParseCount(value);
        return CliOptions::Store(count, parsed && *parsed <= kMaxSamples ? parsed : std::nullopt,
                                 "-n needs a whole number of samples, not '" + value + "'");
    });
    AddReadAheadOption(options, readAhead);
    PublishOptions publish;
    AddPublishOptions(options, publish);
    if (!options.Parse(args, err)) return kExitUsage;
    // Checked after parsing, since the two options may come in either order.
    if (all && !devices.empty()) {
        options.Fail("--all and --device exclude each other", err);
        return kExitUsage;
    }
    // No device or exactly one takes the single path. Using --all takes the other one even if it
    // lists a single board, whose output then has one column and no tabs.
    if (!all && devices.size() <= 1) {
        return CaptureOne(devices.empty() ? std::nullopt : std::optional(devices.front()), count, readAhead,
                          publish, out, err);
    }
    if (all) {
        const auto listed = ListedControllers(err);
        if (!listed) return kExitUsage;
        devices = *listed;
        if (devices.empty()) {
            err << "No device detected\n";
            // The status the help gives for no controller, written out because no
            // HardwareException exists here to derive it from.
            return 3;
        }
    }
    return CaptureSeveral(devices, count, readAhead, publish, out, err);
}

const CliRegistration registration({
    "capture",
    "read samples and print their codes",
    std::string("usage: tz4870-cli capture [-n N] [--read-ahead K] [--device SERIAL]...\n") +
        "                          [--all] [--publish URL]\n\n"
        "Finds the controller, resets it as a collection run does, reads N samples\n"
        "(default 1000) and prints each decoded ADC code as a decimal integer on its\n"
        "own line.\n\n"
        "  --read-ahead K   keep up to K sample commands on their way, 1 to 64\n"
        "                   (default 1: one command, one reply; untested on hardware)\n"
        "  --device SERIAL  use only the device listed under that serial number\n"
        "                   (default TZ4870_DEVICE); given several times, reads those\n"
        "                   boards together\n"
        "  --all            read every controller tz4870-cli list shows together\n" +
        std::string(kPublishHelp) +
        "\n"
        "Several boards are read at the same time, a thread each, all reset before\n"
        "any is read; each line holds N codes' worth of tab-separated columns, one per\n"
        "board in the order given, each exactly what that board gives alone. A board\n"
        "that fails leaves its column empty from there on while the others go on;\n"
        "its error is on stderr after its serial number. stderr also tells how far\n"
        "apart the boards' first samples were. With --publish, every board is\n"
        "published as a station of its own, under its own topics and connection\n"
        "(its own last will); its losses are said after its serial number.\n\n"
        "Exit status: 0 done; 2 usage; 3 no controller; 4 no supported board;\n"
        "5 cannot open; 6 read failed; 7 reset failed. With several boards, the\n"
        "status of the first board in the order given that failed.\n",
    Capture,
});

}  // namespace

}  // namespace tz4870
