#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "datafiles/NextFreeName.h"

namespace tz4870 {

// `count` free numbered names for the files of boards logged together, as
// successive Data Logging runs would propose them: the first is
// NextFreeName of `path`, each further one the next free number after the
// names already given (log_1, log_2, log_3; data0, data1, ...). Nothing
// when `path` gives nothing to count (NextFreeName would return it
// unchanged for every board) or the numbers run out before 9999: no name
// given is ever one at which something exists.
std::optional<std::vector<std::filesystem::path>> NumberedNames(const std::filesystem::path& path,
                                                                std::size_t count,
                                                                const PathExists& exists = {});

}  // namespace tz4870
