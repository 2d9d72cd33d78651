#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tz4870 {

// The bytes as one message a recorder receives: the topic up to the first
// line feed, the payload after it. Parses it, hands it to a recorder filing
// into a fresh folder, and checks what any message must give (nothing outside
// the folder, names and sizes within bounds); returns a description of the
// first broken rule, or an empty string.
std::string StationMessageFault(const std::uint8_t* data, std::size_t size);

}  // namespace tz4870
