#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace tz4870 {

// The most codes an analysis holds at once, 2^25 (128 MB as 32-bit codes):
// the spectra, the Allan deviation and the sine fit need their run whole, so
// a longer record is analysed over its first kMostHeldCodes (the figures an
// analysis can take code by code still cover every code).
inline constexpr std::size_t kMostHeldCodes = std::size_t{1} << 25;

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

// The first `most` codes of a record, held for an analysis that needs them at
// once, each code also handed to `visit` (which may be empty): a record in
// memory is held without a copy.
struct HeldCodes {
    std::vector<std::int32_t> storage;
    std::span<const std::int32_t> codes;
    std::int64_t total = 0;  // every code of the record
};
HeldCodes Hold(const AnalysisRecord& record, std::size_t most, const AnalysisRecord::Blocks& visit);

}  // namespace tz4870
