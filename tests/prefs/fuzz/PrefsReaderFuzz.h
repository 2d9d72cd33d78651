#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tz4870 {

// Runs one input through the preferences reader the way loading does and
// checks what must hold for any input; the empty text when all held.
std::string PrefsReaderFault(const std::uint8_t* data, std::size_t size);

}  // namespace tz4870
