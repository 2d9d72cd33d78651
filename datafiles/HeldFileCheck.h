#pragma once

#include <filesystem>

namespace tz4870 {

// Throws DataFileError when `path` no longer names the open file
// `descriptor` (a log held open for its whole run), saying what became of
// it: removed, moved to another name in its folder (named), moved out of
// its folder, or replaced by another file. A run never writes to whatever
// has the name by then.
void CheckPathNamesHeldFile(const std::filesystem::path& path, int descriptor);

}  // namespace tz4870
