#include <memory>
#include <optional>
#include <ostream>

#include "acquisition/DataCapture.h"
#include "acquisition/Exceptions.h"
#include "session/KeptWorkerError.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliDriver.h"
#include "tools/cli/CliOptions.h"
#include "tools/cli/CliPublisher.h"
#include "tools/cli/CommonOptions.h"

namespace tz4870 {

namespace {

constexpr long long kMaxSamples = 1'000'000'000'000LL;

int Capture(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::optional<std::string> device;
    long long count = 1000;
    int readAhead = 1;
    CliOptions options("capture", " (see --help)", CliOptions::MissingValue::Unexpected);
    AddDeviceOption(options, device);
    options.Value("-n", [&count](const std::string& value) {
        const auto parsed = ParseCount(value);
        return CliOptions::Store(count, parsed && *parsed <= kMaxSamples ? parsed : std::nullopt,
                                 "-n needs a whole number of samples, not '" + value + "'");
    });
    options.Value("--read-ahead", [&readAhead](const std::string& value) {
        return CliOptions::Store(readAhead, ParseWholeIn(value, 1, DataCapture::kMaxReadAhead),
                                 "--read-ahead needs a whole number from 1 to " +
                                     std::to_string(DataCapture::kMaxReadAhead) + ", not '" + value + "'");
    });
    PublishOptions publish;
    AddPublishOptions(options, publish);
    if (!options.Parse(args, err)) return kExitUsage;
    const auto driver = MakeCliDriver(err, device);
    if (!driver) return kExitUsage;
    // Every code is printed, so the samples are read on this thread in order
    // rather than through the display window a collection worker fills.
    KeptWorkerError noWorker;
    CaptureSession session(driver, noWorker);
    session.SetReadAhead(readAhead);
    std::unique_ptr<CliPublisher> publisher;
    const CliPublisher::FinishAtExit finishPublishing(publisher, err);
    try {
        session.OpenLink(true);
        if (!publish.url.empty()) {
            int status = kExitOk;
            publisher = CliPublisher::Start(publish, session, "capture", err, status);
            if (!publisher) return status;
        }
        // Small blocks: the codes reach the output about as soon as the
        // stream's own buffer would let them.
        constexpr std::size_t kBlock = 256;
        session.Acquire(
            count,
            [&out](const std::vector<std::int32_t>& codes, const std::vector<std::int64_t>&) {
                for (const std::int32_t code : codes) out << code << '\n';
                return true;
            },
            kBlock);
    } catch (const HardwareException& error) {
        out.flush();
        return ReportHardwareError(error, *driver, err);
    }
    out.flush();
    return kExitOk;
}

const CliRegistration registration({
    "capture",
    "read samples and print their codes",
    "usage: tz4870-cli capture [-n N] [--read-ahead K] [--device SERIAL] [--publish URL]\n\n"
    "Finds the controller, resets it as a collection run does, reads N samples\n"
    "(default 1000) and prints each decoded ADC code as a decimal integer on its\n"
    "own line.\n\n"
    "  --read-ahead K   keep up to K sample commands on their way, 1 to 64\n"
    "                   (default 1: one command, one reply; untested on hardware)\n"
    "  --device SERIAL  use only the device listed under that serial number\n"
    "                   (default TZ4870_DEVICE)\n"
    "  --publish URL      also publish the run to an MQTT broker:\n"
    "                     mqtt://[user@]host[:port][/prefix] or mqtts://... (TLS);\n"
    "                     the broker being away never changes the run or its\n"
    "                     exit status (see Publishing in the README)\n"
    "  --mqtt-ca FILE     certificate authorities for mqtts (default the system's)\n"
    "  --mqtt-password-file FILE  the broker password, first line of FILE\n"
    "                     (default TZ4870_MQTT_PASSWORD; never on the command line)\n"
    "  --mqtt-queue MB    codes kept while the broker is slow or away, 1 to 4096\n"
    "                     (default 64; beyond it the oldest are dropped and counted)\n"
    "  --mqtt-linger S    at the end, wait up to S seconds for the broker to take\n"
    "                     what is queued, 0 to 3600 (default 10)\n"
    "\n"
    "Exit status: 0 done; 2 usage; 3 no controller; 4 no supported board;\n"
    "5 cannot open; 6 read failed; 7 reset failed.\n",
    Capture,
});

}  // namespace

}  // namespace tz4870
