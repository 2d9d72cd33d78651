/*
 * Derives the mean sample interval from the first and last host time of each record, pooling spans
 * and interval counts over the records before dividing once.
 */
#include "datafiles/MeasuredPeriod.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "datafiles/HdfRecordReader.h"
#include "datafiles/RecordWriter.h"

namespace tz4870 {

std::optional<double> MeasuredPeriodMs(const std::vector<std::filesystem::path>& paths) {
    if (!std::all_of(paths.begin(), paths.end(), IsHdfRecordPath)) return std::nullopt;
    return MeasuredPeriodMs(HdfRecordSet(paths));
}

std::optional<double> MeasuredPeriodMs(const HdfRecordSet& records) {
    // Summed in integers: a month of nanoseconds is far inside 64 bits.
    std::int64_t spanNs = 0;
    std::int64_t intervals = 0;
    for (const HdfRecordReader& record : records.Records()) {
        if (!record.HasTimes()) return std::nullopt;
        // Fewer than two samples form no interval; such a record is passed over without voiding
        // the others.
        if (record.Count() < 2) continue;
        std::array<std::int64_t, 1> first{};
        std::array<std::int64_t, 1> last{};
        record.ReadTimes(0, first);
        record.ReadTimes(record.Count() - 1, last);
        if (last[0] <= first[0]) return std::nullopt;
        // Three samples over 4 ms and two over 1 ms give 5 ms over 3 intervals, about 1.667 ms.
        spanNs += last[0] - first[0];
        intervals += record.Count() - 1;
    }
    if (intervals == 0) return std::nullopt;
    return static_cast<double>(spanNs) / static_cast<double>(intervals) * 1e-6;
}

}  // namespace tz4870
