#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tz4870 {

// Where Help > Contents looks for the manual, relative to the program's
// folder: the installed data folder first (which the build tree mirrors),
// then a manual kept beside the program.
class ManualLocation {
  public:
    using Exists = std::function<bool(const std::string& path)>;

    static std::vector<std::string> Candidates(const std::string& appFolder);
    // The first candidate that exists, or nothing.
    static std::optional<std::string> Find(const std::string& appFolder, const Exists& exists);
};

}  // namespace tz4870
