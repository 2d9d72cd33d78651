#pragma once

#include <cstddef>
#include <string>

namespace tz4870 {

class CliOptions;

// --publish URL and the options that go with it, on log, capture and monitor.
struct PublishOptions {
    std::string url;
    std::string caFile;
    std::string passwordFile;
    std::size_t queueBytes = std::size_t{64} << 20;
    int lingerSeconds = 10;
};
void AddPublishOptions(CliOptions& options, PublishOptions& publish);

// The --help lines of those options.
extern const char* const kPublishHelp;

}  // namespace tz4870
