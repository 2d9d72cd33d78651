#pragma once

#include <cstdint>
#include <ostream>
#include <span>

namespace tz4870 {

// Samples as CSV, RFC 4180 with CR LF and a header row, numbers with a
// decimal point whatever the locale: `index` (from 0), `time_s` (the host
// time of the sample in seconds from the first one; empty for a sample
// without a time, or all empty when the first has none), `code`, and the
// code times `unitsPerCode` under the heading `unitsColumn`. `stamps` holds
// one monotonic time in nanoseconds per sample, negative for none.
void WriteSamplesCsv(std::ostream& out, std::span<const std::int32_t> codes,
                     std::span<const std::int64_t> stamps, double unitsPerCode, const char* unitsColumn);

}  // namespace tz4870
