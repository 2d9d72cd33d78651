#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tz4870 {

// What one run is, for whoever receives its codes away from the session:
// the board it reads and the kind of run.
struct RunInfo {
    enum class Kind { Collection, Log, Capture };

    // Unique among the runs of one board: the UTC time of the start to the
    // millisecond, "20270103T112300.123Z", usable as a file name as it is.
    std::string id;
    Kind kind = Kind::Collection;
    // The serial number the controller is listed under; empty when unknown.
    std::string serial;
    // UTF-8.
    std::string part;
    std::int32_t bits = 12;
    double spanFactor = 1.0;
    double refVoltage = 4.096;
    // The codes the run means to read (a log's points, a capture's count);
    // 0 for a collection, which runs until it is stopped.
    std::int64_t announced = 0;
    // Wall-clock start, nanoseconds since 1970 UTC.
    std::int64_t startUtcNs = 0;
};

// How a run ended, as its sinks are told after its last batch.
struct RunEnd {
    enum class Kind {
        Complete,   // every announced code read (a collection: stopped by its user)
        Cancelled,  // stopped before the end by its user (a log without END)
        Failed,     // the controller failed; `message` says how
    };

    Kind kind = Kind::Complete;
    // Codes the run read.
    std::int64_t codes = 0;
    std::string message;
};

// Consecutive codes of one run with the host's monotonic time of each
// reply (HostNowNs), and the index of the first in the run, so that a
// receiver that lost batches sees the gap.
struct CodeBatch {
    std::shared_ptr<const RunInfo> run;
    std::int64_t first = 0;
    std::vector<std::int32_t> codes;
    std::vector<std::int64_t> stampsNs;
};

}  // namespace tz4870
