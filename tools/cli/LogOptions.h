#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "datafiles/RotatingRecordWriter.h"
#include "tools/cli/PublishOptions.h"

namespace tz4870 {

// What tz4870-cli log was asked for, checked.
struct LogOptions {
    std::filesystem::path output;
    std::int64_t points = 100;
    std::optional<std::int64_t> seconds;  // --time
    std::int32_t periodMs = 100;
    std::optional<double> refVoltage;
    bool force = false;
    int readAhead = 1;
    bool json = false;  // --json: the end as one JSON object on stdout
    Rotation rotation;  // --rotate-points, --rotate
    PublishOptions publish;
};

}  // namespace tz4870
