#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tz4870 {

// The serial numbers of the devices `tz4870-cli list` shows as a controller
// with a supported board, in its order: what --all reads. A controller
// another holder has is left out. Nothing after telling `err` that the
// environment cannot be used.
std::optional<std::vector<std::string>> ListedControllers(std::ostream& err);

}  // namespace tz4870
