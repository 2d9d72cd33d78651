#include "datafiles/RecordLoad.h"

#include <algorithm>
#include <limits>

#include "datafiles/HdfRecordReader.h"
#include "datafiles/RecordWriter.h"

namespace tz4870 {

LoadedCodes LoadRecord(const std::filesystem::path& path, std::int32_t capacity) {
    if (!IsHdfRecordPath(path)) return LoadDataFile(path, capacity);
    const HdfRecordReader record(path);
    constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();
    LoadedCodes loaded;
    loaded.counts.announced =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(record.Info().announced, 0, kMost));
    loaded.counts.read = static_cast<std::int32_t>(std::min(record.Count(), kMost));
    loaded.capacity = LoadedCapacity(capacity, loaded.counts.read);
    const std::int64_t kept = std::min<std::int64_t>(loaded.capacity, record.Count());
    loaded.codes.resize(static_cast<std::size_t>(kept));
    record.ReadCodes(record.Count() - kept, loaded.codes);
    return loaded;
}

}  // namespace tz4870
