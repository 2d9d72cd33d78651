/*
 * Picks names one at a time and counts those already picked as taken, so the next search moves
 * past them. If a search ends on a taken name, the whole list is dropped.
 */
#include "datafiles/NumberedNames.h"

#include <algorithm>
#include <system_error>

namespace tz4870 {

std::optional<std::vector<std::filesystem::path>> NumberedNames(const std::filesystem::path& path,
                                                                std::size_t count, const PathExists& exists) {
    std::vector<std::filesystem::path> names;
    const auto taken = [&](const std::filesystem::path& candidate) {
        if (std::find(names.begin(), names.end(), candidate) != names.end()) return true;
        if (exists) return exists(candidate);
        std::error_code error;
        const auto status = std::filesystem::symlink_status(candidate, error);
        // symlink_status does not follow links, so a dangling link still counts as taken.
        return !error && status.type() != std::filesystem::file_type::not_found;
    };
    while (names.size() < count) {
        const std::filesystem::path next = NextFreeName(path, taken);
        if (taken(next)) return std::nullopt;
        names.push_back(next);
    }
    return names;
}

}  // namespace tz4870
