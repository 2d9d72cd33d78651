#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <thread>

#include "mqtt/MqttConnection.h"
#include "mqtt/MqttPassword.h"
#include "mqtt/StationRecorder.h"
#include "mqtt/TopicPart.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliDriver.h"
#include "tools/cli/CliOptions.h"
#include "tools/cli/InterruptGuard.h"

namespace tz4870 {

namespace {

constexpr auto kLookEvery = std::chrono::milliseconds(50);

int Record(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string from;
    std::string output;
    std::string filter;
    std::string format = "adc";
    std::string caFile;
    std::string passwordFile;
    std::string clientId;
    CliOptions options("record", " (see --help)", CliOptions::MissingValue::NeedsValue);
    options.Value("--from", [&from](const std::string& value) {
        from = value;
        return value.empty() ? std::optional<std::string>("--from needs mqtt://host[:port][/prefix]")
                             : std::nullopt;
    });
    options.Value("-o,--output", [&output](const std::string& value) {
        output = value;
        return value.empty() ? std::optional<std::string>("-o needs a folder") : std::nullopt;
    });
    options.Value("--topic", [&filter](const std::string& value) {
        filter = value;
        return value.empty() ? std::optional<std::string>("--topic needs a filter") : std::nullopt;
    });
    options.Value("--format", [&format](const std::string& value) {
        format = value;
        return value == "adc" ? std::nullopt
                              : std::optional<std::string>("--format takes adc, not '" + value + "'");
    });
    options.Value("--mqtt-ca", [&caFile](const std::string& value) {
        caFile = value;
        return value.empty() ? std::optional<std::string>("--mqtt-ca needs a file") : std::nullopt;
    });
    options.Value("--mqtt-password-file", [&passwordFile](const std::string& value) {
        passwordFile = value;
        return value.empty() ? std::optional<std::string>("--mqtt-password-file needs a file") : std::nullopt;
    });
    options.Value("--client-id", [&clientId](const std::string& value) {
        clientId = value;
        return value.empty() ? std::optional<std::string>("--client-id needs a name") : std::nullopt;
    });
    if (!options.Parse(args, err)) return kExitUsage;
    if (from.empty() || output.empty()) {
        options.Fail(from.empty() ? "--from URL is required" : "-o DIR is required", err);
        return kExitUsage;
    }

    MqttConnection::Options connection;
    try {
        connection.url = MqttUrl::Parse(from);
        connection.password = MqttPassword(passwordFile);
    } catch (const std::invalid_argument& error) {
        err << "tz4870-cli record: --from: " << error.what() << '\n';
        return kExitUsage;
    } catch (const std::runtime_error& error) {
        err << "tz4870-cli record: " << error.what() << '\n';
        return kExitFile;
    }
    std::error_code error;
    std::filesystem::create_directories(output, error);
    if (!std::filesystem::is_directory(output, error)) {
        err << "tz4870-cli record: \"" << output << "\" is not a folder that can be made\n";
        return kExitFile;
    }
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
    connection.caFile = caFile;
    // A stable name and a kept session: the broker holds what is published
    // while this recorder is away and hands it over when it is back.
    connection.clientId = clientId.empty() ? "tz4870-record-" + TopicPart(host) : clientId;
    connection.cleanSession = false;

    std::mutex sayLock;
    const auto say = [&](const std::string& line) {
        std::lock_guard guard(sayLock);
        err << "tz4870-cli record: " << line << std::endl;
    };
    StationRecorder recorder(output, connection.url.prefix, say);
    const InterruptGuard interruptGuard;
    MqttConnection client(connection, [&recorder](const std::string& topic, const std::string& payload) {
        recorder.OnMessage(topic, payload);
    });
    client.Subscribe(filter.empty() ? connection.url.prefix + "/#" : filter, 1);
    while (!InterruptGuard::Interrupted()) {
        if (client.CurrentState() == MqttConnection::State::Refused) {
            err << "tz4870-cli record: the broker at " << connection.url.Shown()
                << " refused the login: " << client.Problem() << '\n';
            return kExitFile;
        }
        std::this_thread::sleep_for(kLookEvery);
    }
    client.Close();
    recorder.Stop();
    out << "Recording stopped: " << recorder.RunsFiled() << " runs filed.\n";
    return kExitOk;
}

const CliRegistration registration({
    "record",
    "file what stations publish to an MQTT broker",
    "usage: tz4870-cli record --from URL -o DIR [--topic FILTER] [--format adc]\n"
    "                         [--client-id ID] [--mqtt-ca FILE] [--mqtt-password-file FILE]\n\n"
    "Subscribes to what stations publish (tz4870-cli log, capture or monitor with\n"
    "--publish) and writes one data file per host, board and run,\n"
    "DIR/HOST/SERIAL/RUN.adc, the codes in order, until SIGINT or SIGTERM. A run's\n"
    "file grows under a hidden temporary name and takes its name when the run\n"
    "ends (with END, as a log) or its station dies (without END: incomplete);\n"
    "codes that never arrived are listed in RUN.gaps beside it. The broker keeps\n"
    "the recorder's session (clean session off, under --client-id): what is\n"
    "published while the recorder is away reaches it when it is back, and it goes\n"
    "on with the files it had begun. A message that names no plain host, board or\n"
    "run, or does not parse, is refused and counted, never written.\n\n"
    "  --from URL         mqtt://[user@]host[:port][/prefix] or mqtts://...\n"
    "  -o, --output DIR   the folder the records go into (made if missing)\n"
    "  --topic FILTER     subscribe to FILTER instead of PREFIX/#\n"
    "  --format adc       the data-file format (the only one yet)\n"
    "  --client-id ID     the name the broker keeps the session under (default\n"
    "                     tz4870-record-HOST)\n"
    "  --mqtt-ca FILE     certificate authorities for mqtts (default the system's)\n"
    "  --mqtt-password-file FILE  the broker password, first line of FILE\n"
    "                     (default TZ4870_MQTT_PASSWORD)\n\n"
    "Exit status: 0 stopped by a signal; 2 usage; 8 DIR cannot be made, the\n"
    "password file cannot be read or the broker refused the login.\n",
    Record,
});

}  // namespace

}  // namespace tz4870
