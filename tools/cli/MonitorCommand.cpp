#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <thread>

#include "acquisition/DataCapture.h"
#include "acquisition/Exceptions.h"
#include "platform/text/NumberText.h"
#include "session/CaptureSession.h"
#include "session/KeptWorkerError.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliDriver.h"
#include "tools/cli/CliOptions.h"
#include "tools/cli/CliPublisher.h"
#include "tools/cli/CommonOptions.h"
#include "tools/cli/InterruptGuard.h"

namespace tz4870 {

namespace {

// How often the command looks for a signal or a collection that ended by
// itself; the collection and the publisher run on their own threads.
constexpr auto kLookEvery = std::chrono::milliseconds(50);

int Monitor(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::optional<std::string> device;
    int readAhead = 1;
    std::optional<double> refVoltage;
    PublishOptions publish;
    CliOptions options("monitor", " (see --help)", CliOptions::MissingValue::NeedsValue);
    AddDeviceOption(options, device);
    options.Value("--read-ahead", [&readAhead](const std::string& value) {
        return CliOptions::Store(readAhead, ParseWholeIn(value, 1, DataCapture::kMaxReadAhead),
                                 "--read-ahead needs a whole number from 1 to " +
                                     std::to_string(DataCapture::kMaxReadAhead) + ", not '" + value + "'");
    });
    AddRefOption(options, refVoltage);
    AddPublishOptions(options, publish);
    if (!options.Parse(args, err)) return kExitUsage;
    if (publish.url.empty()) {
        options.Fail("--publish URL is required", err);
        return kExitUsage;
    }

    const auto driver = MakeCliDriver(err, device);
    if (!driver) return kExitUsage;
    KeptWorkerError workerError;
    CaptureSession session(driver, workerError);
    session.SetReadAhead(readAhead);
    const InterruptGuard interruptGuard;
    try {
        session.OpenLink(true);
    } catch (const HardwareException& error) {
        if (!InterruptGuard::Interrupted()) return ReportHardwareError(error, *driver, err);
    }
    if (InterruptGuard::Interrupted()) return kExitOk;
    session.SetReferenceVoltage(refVoltage.value_or(session.Board().DefaultRefVoltage()));
    int status = kExitOk;
    std::unique_ptr<CliPublisher> publisher = CliPublisher::Start(publish, session, "monitor", err, status);
    if (!publisher) return status;
    const CliPublisher::FinishAtExit finishPublishing(publisher, err);
    // Publishing is all a monitor does: a refused login ends it.
    if (publisher->Refused()) return kExitFile;

    session.StartCollection();
    while (!InterruptGuard::Interrupted() && session.WorkerRunning()) std::this_thread::sleep_for(kLookEvery);
    session.StopCollection();
    if (const auto error = workerError.Error()) {
        err << error->caption << ": " << error->text << '\n';
        return error->fault == WorkerError::Fault::Reset ? 7 : 6;
    }
    out << "Monitoring stopped.\n";
    return kExitOk;
}

const CliRegistration registration({
    "monitor",
    "collect continuously and publish to an MQTT broker until stopped",
    "usage: tz4870-cli monitor --publish URL [--read-ahead K] [--ref VOLTS]\n"
    "                          [--device SERIAL] [--mqtt-... options]\n\n"
    "The station's agent: finds the controller, collects as the window's Collect\n"
    "does, and publishes the station's status, its figures once a second and\n"
    "every code to the broker, until SIGINT or SIGTERM. The broker going away\n"
    "never stops the collection: codes wait in a bounded queue and go out when it\n"
    "returns, the oldest dropped (and counted, and published as a gap) beyond it.\n\n"
    "  --publish URL      mqtt://[user@]host[:port][/prefix] or mqtts://... (TLS),\n"
    "                     prefix default tz4870; topics PREFIX/HOST/SERIAL/status,\n"
    "                     figures, codes and run (see Publishing in the README)\n"
    "  --read-ahead K     keep up to K sample commands on their way, 1 to 64\n"
    "  --ref VOLTS        reference voltage for the figures in volts (default the\n"
    "                     part's: 5.0 for part codes 12 to 14, else 4.096)\n"
    "  --device SERIAL    use only the device listed under SERIAL\n"
    "  --mqtt-ca FILE     certificate authorities for mqtts (default the system's)\n"
    "  --mqtt-password-file FILE  the broker password, first line of FILE\n"
    "                     (default TZ4870_MQTT_PASSWORD; never on the command line)\n"
    "  --mqtt-queue MB    codes kept while the broker is slow or away, 1 to 4096\n"
    "                     (default 64; beyond it the oldest are dropped and counted)\n"
    "  --mqtt-linger S    at the end, wait up to S seconds for the broker to take\n"
    "                     what is queued, 0 to 3600 (default 10)\n\n"
    "Exit status: 0 stopped by a signal; 2 usage; 3 no controller; 4 no supported\n"
    "board; 5 cannot open; 6 read failed; 7 reset failed; 8 the broker refused the\n"
    "login or the password file cannot be read.\n",
    Monitor,
});

}  // namespace

}  // namespace tz4870
