/*
 * Ties the publishing options of a command to a PublishOptions that the caller owns. Each handler
 * stores its value while the command line is parsed and returns a message when it refuses it, or
 * nothing when it accepts it. The handlers keep a reference to the struct, so it must outlive the
 * parsing.
 */
#include "tools/cli/PublishOptions.h"

#include <optional>

#include "tools/cli/CliDriver.h"
#include "tools/cli/CliOptions.h"

namespace tz4870 {

void AddPublishOptions(CliOptions& options, PublishOptions& publish) {
    options.Value("--publish", [&publish](const std::string& value) {
        if (value.empty())
            return std::optional<std::string>("--publish needs mqtt://[user@]host[:port][/prefix]");
        publish.url = value;
        return std::optional<std::string>();
    });
    options.Value("--mqtt-ca", [&publish](const std::string& value) {
        publish.caFile = value;
        return value.empty() ? std::optional<std::string>("--mqtt-ca needs a file") : std::nullopt;
    });
    options.Value("--mqtt-password-file", [&publish](const std::string& value) {
        publish.passwordFile = value;
        return value.empty() ? std::optional<std::string>("--mqtt-password-file needs a file") : std::nullopt;
    });
    // The range check comes first, so a refused value leaves queueBytes as it was.
    options.Value("--mqtt-queue", [&publish](const std::string& value) {
        const auto megabytes = ParseWholeIn(value, 1, 4096);
        if (!megabytes)
            return std::optional<std::string>("--mqtt-queue needs megabytes from 1 to 4096, not '" + value +
                                              "'");
        // Megabytes become bytes: 64 gives 67108864. The cast comes before the shift because 4096
        // << 20 is 4294967296, more than a 32-bit int holds.
        publish.queueBytes = static_cast<std::size_t>(*megabytes) << 20;
        return std::optional<std::string>();
    });
    options.Value("--mqtt-linger", [&publish](const std::string& value) {
        return CliOptions::Store(publish.lingerSeconds, ParseWholeIn(value, 0, 3600),
                                 "--mqtt-linger needs seconds from 0 to 3600, not '" + value + "'");
    });
}

// The header's extern declaration gives this constant external linkage; without it a const at
// namespace scope would be local to this file. The defaults told here (64 MB, 10 seconds) repeat
// the initial values in PublishOptions and must change with them.
const char* const kPublishHelp =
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
    "                     what is queued, 0 to 3600 (default 10)\n";

}  // namespace tz4870
