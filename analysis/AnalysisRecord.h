#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace tz4870 {

// What an analysis reads: a record's codes, either in memory (a capture, the
// window's samples, a script's array) or read block by block from a file, so
// that a file longer than memory is still analysed; the host times of the
// codes when they are known; and the converter the record comes from.
struct AnalysisRecord {
    using Blocks = std::function<void(std::span<const std::int32_t>)>;
    // Hands every code to `visit` in blocks, in order; calls `announce` first
    // with how many codes there will be at most, where that is known. What
    // either throws goes on to the caller.
    using Reader =
        std::function<void(const std::function<void(std::int64_t)>& announce, const Blocks& visit)>;

    std::span<const std::int32_t> codes;  // in memory; empty when `read` is set
    Reader read;
    // Where the file reads any code by its position (HDF5 records): codes
    // [first, first + out.size()) of those `read` has given. Empty: not so.
    std::function<void(std::int64_t first, std::span<std::int32_t> out)> readAt;
    // Host times in nanoseconds, one per code; empty: unknown.
    std::span<const std::int64_t> timesNs;
    std::int32_t bits = 12;
    double refVoltage = 4.096;
    double span = 1.0;
};

// Every code of a record handed to `visit` in blocks, in order, whether it
// is in memory or read from a file; what `visit` or the reading throws goes
// on to the caller.
void VisitCodes(const AnalysisRecord& record, const AnalysisRecord::Blocks& visit);

}  // namespace tz4870
