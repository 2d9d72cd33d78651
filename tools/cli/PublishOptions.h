#pragma once

#include "mqtt/PublishOptions.h"

namespace tz4870 {

class CliOptions;

// --publish URL and the options that go with it, on log, capture and monitor.
void AddPublishOptions(CliOptions& options, PublishOptions& publish);

// The --help lines of those options.
extern const char* const kPublishHelp;

}  // namespace tz4870
