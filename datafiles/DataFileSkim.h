#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>

#include "datafiles/DataFileReader.h"

namespace tz4870 {

// Load Data of a file far longer than the window, parsing only the lines
// that reach it.
//
// Reading from the end cannot give the same result for every file: the codes
// kept are the last of the lines counted from the header, up to the count on
// line 5, a line END or the end of the file, whichever comes first, so a
// missing, extra or END line anywhere before them moves them. Every byte is
// therefore still looked at, but in large blocks for line ends only; the
// kept lines alone are then read back and parsed with the forward reader's
// own line rules.
//
// The result (the counts, the capacity and the codes) is that of
// LoadDataFile(in, ...). A stream that cannot be positioned is read on
// forward; a kept part larger than kMostKeptBytes, or one that reads back
// differently (the file changed meanwhile), is read forward again from line 6.
// `blockBytes` (at least 1) is the size of the blocks scanned; tests make it
// small so that lines straddle blocks. `readForward`, when given, tells
// whether the codes were read forward after all.
LoadedCodes LoadDataFileSkimming(std::istream& in, const std::filesystem::path& path, std::int32_t capacity,
                                 std::size_t blockBytes = std::size_t{1} << 20, bool* readForward = nullptr);

// Beyond this the kept lines are not read back in one piece.
constexpr std::int64_t kMostKeptBytes = std::int64_t{64} << 20;

}  // namespace tz4870
