/*
 * Loads the tail of a record, or of several records joined, into a window of limited capacity. A
 * single path goes straight to its reader by extension; several are first checked to be one
 * board's, then loaded in order and joined. The counts cover the whole files, even where only
 * their last codes are kept.
 */
#include "datafiles/RecordLoad.h"

#include <algorithm>
#include <limits>

#include "datafiles/HdfRecordReader.h"
#include "datafiles/RecordSet.h"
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
    // Reading starts where the kept tail begins: with 1000 codes and 300 kept, at code 700.
    record.ReadCodes(record.Count() - kept, loaded.codes);
    return loaded;
}

LoadedCodes LoadRecordSet(const std::vector<std::filesystem::path>& paths, std::int32_t capacity) {
    if (paths.size() == 1) return LoadRecord(paths.front(), capacity);
    // Runs before any codes are loaded, so a foreign file fails the whole set early.
    CheckOneBoard(paths);
    constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();
    LoadedCodes set;
    std::int64_t announced = 0;
    std::int64_t read = 0;
    for (const auto& path : paths) {
        // The most any window keeps, so that the last file's few codes are
        // followed back into the one before.
        LoadedCodes one = LoadRecord(path, LoadedCapacity(1, kMost));
        // Summed in 64 bits and limited only after the loop, so many long files cannot overflow
        // the 32-bit counts.
        announced += one.counts.announced;
        read += one.counts.read;
        set.counts.notNumbers += one.counts.notNumbers;
        set.codes.insert(set.codes.end(), one.codes.begin(), one.codes.end());
        const std::size_t most = static_cast<std::size_t>(LoadedCapacity(1, kMost));
        // Trimming after each file keeps memory to one full window plus one file.
        if (set.codes.size() > most)
            set.codes.erase(set.codes.begin(), set.codes.end() - static_cast<std::ptrdiff_t>(most));
    }
    set.counts.announced = static_cast<std::int32_t>(std::min(announced, kMost));
    set.counts.read = static_cast<std::int32_t>(std::min(read, kMost));
    // The final capacity depends on the total read, known only now, so the oldest surplus codes go
    // in this second trim.
    set.capacity = LoadedCapacity(capacity, set.counts.read);
    if (set.codes.size() > static_cast<std::size_t>(set.capacity)) {
        set.codes.erase(set.codes.begin(), set.codes.end() - set.capacity);
    }
    return set;
}

}  // namespace tz4870
