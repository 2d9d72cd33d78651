#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tz4870 {

// Loads the bytes as a data file for a window of 100 samples, with both
// readers, and checks what any input must give; returns a description of the
// first broken rule, or an empty string.
std::string DataFileReaderFault(const std::uint8_t* data, std::size_t size);

}  // namespace tz4870
