/*
 * Chooses the kind of record from the path's extension alone; any extension but .h5, or none,
 * gives a text log.
 */
#include "datafiles/RecordWriter.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "datafiles/HdfRecordWriter.h"
#include "datafiles/LogFile.h"

namespace tz4870 {

bool IsHdfRecordPath(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // The character goes through unsigned char because tolower is undefined for negative values,
    // which non-ASCII bytes can be.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".h5";
}

std::unique_ptr<RecordWriter> CreateRecordWriter(const std::filesystem::path& path, const RecordInfo& info) {
    if (IsHdfRecordPath(path)) return std::make_unique<HdfRecordWriter>(path, info);
    return std::make_unique<LogFile>(path, info.AdcHeader());
}

}  // namespace tz4870
