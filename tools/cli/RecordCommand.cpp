/*
 * Subscribes to an MQTT broker and hands each message to a StationRecorder until a signal comes or
 * the broker refuses the login. Record goes through the options, the URL, the password, the
 * recorder and the connection in that order, so that mistakes on the command line show before a
 * file or the network is touched. While it records, the main thread only polls; the connection's
 * callback feeds the recorder. At the end the connection is closed before the recorder is stopped,
 * so the two threads do not work on the recorder at once.
 */
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <thread>

#include "datafiles/DataFileError.h"
#include "mqtt/MqttConnection.h"
#include "mqtt/MqttPassword.h"
#include "mqtt/MqttUrl.h"
#include "mqtt/StationRecorder.h"
#include "mqtt/TopicPart.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliDriver.h"
#include "tools/cli/CliOptions.h"
#include "tools/cli/InterruptGuard.h"

namespace tz4870 {

namespace {

// The wait loop sleeps this long between looks, so an interrupt is noticed within about 50 ms.
constexpr auto kLookEvery = std::chrono::milliseconds(50);
// Passing this limit is no failure: it only brings a notice that there is no answer yet, and the
// command goes on trying.
constexpr auto kFirstConnectWait = std::chrono::seconds(5);

// One byte less than the buffer is offered, so the last stays zero: gethostname need not terminate
// a name it had to cut.
std::string HostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
    return name;
}

// The same for every recorder of this host into this folder, however it is
// named, so that the broker keeps its session (and what it queued) across a
// restart. The folder exists by then.
std::string StableClientId(const std::filesystem::path& folder) {
    // canonical resolves symbolic links and dots, so two spellings of one folder give one id. If
    // it fails, the fallback tidies the path by its text alone, and two links to one folder then
    // give different ids.
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::canonical(std::filesystem::absolute(folder), error);
    if (error) absolute = std::filesystem::absolute(folder).lexically_normal();
    // The hash is written out because its value must be the same in every run and build, which
    // std::hash does not promise. Another hash or another start value would change the ids, and
    // the sessions kept at the broker would no longer be found.
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char c : absolute.string()) {
        // Without the cast a negative char would be sign-extended and flip the upper 56 bits as
        // well.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    // From the highest four bits down, shifts 60 to 0, which gives 16 digits with leading zeros
    // kept.
    for (int shift = 60; shift >= 0; shift -= 4) hex += kDigits[(hash >> shift) & 0xF];
    // At most 63 characters: 14 of prefix, 32 of host, a hyphen and 16 digits.
    return "tz4870-record-" + TopicPart(HostName()).substr(0, 32) + "-" + hex;
}

// Returns the exit status. Each step that fails returns before the next begins, so a wrong option
// never gets as far as making a connection.
int Record(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string from;
    std::string folder;
    std::string filter;
    std::string format = "h5";
    std::string clientId;
    std::string caFile;
    std::string passwordFile;
    CliOptions options("record", " (see --help)", CliOptions::MissingValue::NeedsValue);
    options.Value("--from", [&from](const std::string& value) {
        from = value;
        return value.empty() ? std::optional<std::string>("--from needs mqtt://[user@]host[:port][/prefix]")
                             : std::nullopt;
    });
    options.Value("-o,--output", [&folder](const std::string& value) {
        folder = value;
        return value.empty() ? std::optional<std::string>("-o needs a folder") : std::nullopt;
    });
    options.Value("--topic", [&filter](const std::string& value) {
        filter = value;
        return value.empty() ? std::optional<std::string>("--topic needs a topic filter") : std::nullopt;
    });
    options.Value("--format", [&format](const std::string& value) {
        format = value;
        return value == "h5" || value == "adc"
                   ? std::optional<std::string>()
                   : std::optional<std::string>("--format takes h5 or adc, not '" + value + "'");
    });
    options.Value("--client-id", [&clientId](const std::string& value) {
        clientId = value;
        return value.empty() || value.size() > 128
                   ? std::optional<std::string>("--client-id needs 1 to 128 characters")
                   : std::nullopt;
    });
    options.Value("--mqtt-ca", [&caFile](const std::string& value) {
        caFile = value;
        return value.empty() ? std::optional<std::string>("--mqtt-ca needs a file") : std::nullopt;
    });
    options.Value("--mqtt-password-file", [&passwordFile](const std::string& value) {
        passwordFile = value;
        return value.empty() ? std::optional<std::string>("--mqtt-password-file needs a file") : std::nullopt;
    });
    if (!options.Parse(args, err)) return kExitUsage;
    // Only the first missing option is reported. An empty string can only mean that the option was
    // not given, since the handlers refuse empty values.
    for (const auto& [missing, message] : {std::pair{from.empty(), "--from URL is required"},
                                           std::pair{folder.empty(), "-o DIR is required"}}) {
        if (!missing) continue;
        options.Fail(message, err);
        return kExitUsage;
    }

    MqttConnection::Options connection;
    try {
        connection.url = MqttUrl::Parse(from);
    } catch (const std::invalid_argument& error) {
        err << "tz4870-cli record: --from: " << error.what() << '\n';
        return kExitUsage;
    }
    // This has to wait for the parsed URL, whose prefix it uses: the prefix tz4870 gives
    // tz4870/+/+/+, which matches topics exactly three levels below it.
    if (filter.empty()) filter = connection.url.prefix + "/+/+/+";
    // Read before the recorder is built, so an unreadable password file ends the command before
    // the output folder is touched.
    try {
        connection.password = MqttPassword(passwordFile);
    } catch (const std::runtime_error& error) {
        err << "tz4870-cli record: " << error.what() << '\n';
        return kExitFile;
    }
    connection.caFile = caFile;
    // Declared before the connection and therefore destroyed after it on every return path: the
    // connection's callback refers to this object. The optional lets it be built inside the try
    // and used beyond it.
    std::optional<StationRecorder> recorder;
    try {
        recorder.emplace(folder, out, err, format == "h5");
    } catch (const DataFileError& error) {
        err << "tz4870-cli record: " << error.what() << '\n';
        return kExitFile;
    }
    // The id is made after the recorder, since canonical needs the folder to exist.
    connection.clientId = clientId.empty() ? StableClientId(folder) : clientId;
    // With a clean session the broker would drop the subscription and the queued messages each
    // time the recorder goes away.
    connection.cleanSession = false;
    const InterruptGuard interruptGuard;
    // Said before any message can come (a kept session's queue arrives with
    // the connection): from then on only the network thread writes to `out`,
    // until the connection is closed.
    out << "Recording " << filter << " from " << connection.url.Shown() << " into " << folder << std::endl;
    std::optional<MqttConnection> broker;
    try {
        broker.emplace(connection, [&recorder](const std::string& topic, const std::string& payload) {
            recorder->Take(topic, payload);
        });
    } catch (const std::runtime_error& error) {
        err << "tz4870-cli record: cannot subscribe to " << connection.url.Shown() << ": " << error.what()
            << '\n';
        return kExitFile;
    }
    // At QoS 1 the broker queues messages for an absent session and delivers each at least once,
    // so the recorder may be given the same message twice.
    broker->Subscribe(filter, 1);
    const auto state = broker->WaitForConnection(std::chrono::steady_clock::now() + kFirstConnectWait);
    if (state == MqttConnection::State::Refused) {
        err << "tz4870-cli record: the broker at " << connection.url.Shown()
            << " refused the login: " << broker->Problem() << '\n';
        return kExitFile;
    }
    // A broker that is away at the start does not end the command; the connection keeps trying
    // while the loop below waits.
    if (state == MqttConnection::State::Connecting)
        err << "tz4870-cli record: no answer yet from " << connection.url.Shown() << " (" << broker->Problem()
            << "); trying on\n";
    // The state is looked at here too because a refusal can come long after the first wait, once a
    // broker that was away answers.
    while (!InterruptGuard::Interrupted() && broker->CurrentState() != MqttConnection::State::Refused)
        std::this_thread::sleep_for(kLookEvery);
    // Taken before Close and kept, because the exit status below still depends on it.
    const bool refused = broker->CurrentState() == MqttConnection::State::Refused;
    if (refused)
        err << "tz4870-cli record: the broker at " << connection.url.Shown()
            << " refused the login: " << broker->Problem() << '\n';
    // No message after this: the files can be closed.
    broker->Close();
    // With the connection closed no callback can still be in Take, so the files can be ended and
    // the count of ignored messages is final.
    recorder->Stop();
    if (recorder->Ignored() > 0)
        err << "tz4870-cli record: " << recorder->Ignored() << " messages ignored (not a station's)\n";
    out << "Recording stopped.\n";
    // A failed write does not end the loop above; it shows in the exit status only once the
    // recording has stopped.
    return refused || recorder->WriteFailed() ? kExitFile : kExitOk;
}

// Constructed during static initialisation, which is how the command becomes known with its name,
// summary, help and function. The help repeats limits and defaults from the code above, so the two
// must change together.
const CliRegistration registration({
    "record",
    "file what stations publish to an MQTT broker, one data file per run",
    "usage: tz4870-cli record --from URL -o DIR [--topic FILTER] [--format h5|adc]\n"
    "                         [--client-id ID] [--mqtt-ca FILE]\n"
    "                         [--mqtt-password-file FILE]\n\n"
    "Subscribes to the stations' topics and writes every run of every board\n"
    "into DIR/HOST/SERIAL/RUN.h5 (an HDF5 record: codes, times_ns, the board's\n"
    "attributes, the gaps as gap_first/gap_count, complete true only after a\n"
    "complete end) or RUN.adc, the codes in order, growing as a log does,\n"
    "beside DIR/HOST/SERIAL/RUN.json, the run's account: its result (recording,\n"
    "complete, cancelled, failed or incomplete), its end message and its gaps\n"
    "(codes the station lost or the recorder never got). A file is ended as the\n"
    "station's log was (.adc: END unless cancelled) when the run's end arrives, and\n"
    "marked incomplete when the station goes offline (its last will, after a\n"
    "crash) or the recorder stops. Until SIGINT or SIGTERM. The broker keeps\n"
    "the recorder's session (clean session off, a client id stable per host\n"
    "and DIR): started again on the same DIR, it resumes every run it left\n"
    "and loses nothing the broker kept meanwhile. An unfinished .h5 reopens only\n"
    "if its recorder closed it (SIGINT, SIGTERM): after a kill -9 of the recorder\n"
    "the run goes on in RUN_2.h5 (said in the account).\n\n"
    "  --from URL         mqtt://[user@]host[:port][/prefix] or mqtts://... (TLS),\n"
    "                     prefix default tz4870\n"
    "  -o, --output DIR   the folder of the records (made if missing)\n"
    "  --topic FILTER     the stations to record (default PREFIX/+/+/+; for\n"
    "                     example 'lab-a/bench-3/+/+')\n"
    "  --format h5|adc    the records' format (default h5; adc: text logs)\n"
    "  --client-id ID     the session's name at the broker (default\n"
    "                     tz4870-record-HOST-HASH of DIR)\n"
    "  --mqtt-ca FILE     certificate authorities for mqtts (default the system's)\n"
    "  --mqtt-password-file FILE  the broker password, first line of FILE\n"
    "                     (default TZ4870_MQTT_PASSWORD; never on the command line)\n\n"
    "A message that is not a station's (a bad topic level, a payload that is not\n"
    "one of the stations' messages) is ignored and counted; nothing from the\n"
    "broker can name a file outside DIR.\n\n"
    "Exit status: 0 stopped by a signal; 2 usage; 8 DIR or a record cannot be\n"
    "written, the password file cannot be read or the broker refused the login.\n",
    Record,
});

}  // namespace

}  // namespace tz4870
