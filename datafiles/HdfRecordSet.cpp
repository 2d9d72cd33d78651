/*
 * Joins several records end to end by keeping the running total of their counts, then splits each
 * read at the seams and passes the pieces to the readers.
 */
#include "datafiles/HdfRecordSet.h"

#include <algorithm>
#include <stdexcept>

#include "datafiles/RecordSet.h"

namespace tz4870 {

HdfRecordSet::HdfRecordSet(const std::vector<std::filesystem::path>& paths) {
    if (paths.size() > 1) CheckOneBoard(paths);
    records.reserve(paths.size());
    // The leading zero gives `starts` one entry more than `records`, so Count() also works for an
    // empty set.
    starts.push_back(0);
    for (const std::filesystem::path& path : paths) {
        records.emplace_back(path);
        starts.push_back(starts.back() + records.back().Count());
    }
}

void HdfRecordSet::ReadCodes(std::int64_t first, std::span<std::int32_t> out) const {
    if (first < 0 || first + static_cast<std::int64_t>(out.size()) > Count())
        throw std::out_of_range("past the record");
    // The last record starting at or before `first`; empty records before
    // it are passed over by the loop.
    auto record = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end() - 1, first) -
                                           starts.begin() - 1);
    // With starts 0, 100, 100, 250, reading 20 codes from 90 takes ten from record 0, none from
    // the empty record 1 and ten from record 2.
    while (!out.empty()) {
        const std::int64_t within = first - starts[record];
        const auto n = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(out.size()), records[record].Count() - within));
        records[record].ReadCodes(within, out.first(n));
        out = out.subspan(n);
        first += static_cast<std::int64_t>(n);
        ++record;
    }
}

}  // namespace tz4870
