/*
 * Turns the program's folder into an ordered list of manual paths and returns the first one the
 * caller's test accepts.
 */
#include "app/ManualLocation.h"

namespace tz4870 {

std::vector<std::string> ManualLocation::Candidates(const std::string& appFolder) {
    // Without the dot, an empty folder would give paths from the root, such as
    // "/manual/index.html".
    const std::string folder = appFolder.empty() ? std::string(".") : appFolder;
    return {
        folder + "/../share/tz4870/manual/index.html",
        folder + "/manual/index.html",
        folder + "/docs/manual/index.html",
    };
}

std::optional<std::string> ManualLocation::Find(const std::string& appFolder, const Exists& exists) {
    for (const std::string& candidate : Candidates(appFolder)) {
        if (exists(candidate)) return candidate;
    }
    return std::nullopt;
}

}  // namespace tz4870
