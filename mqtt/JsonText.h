#pragma once

#include <cstdint>
#include <string>

namespace tz4870 {

// Pieces of JSON text: a string quoted with every control character, quote
// and backslash escaped (invalid UTF-8 bytes become U+FFFD), and numbers
// that read back as the same double (null for NaN and infinities).
std::string JsonString(const std::string& text);
std::string JsonNumber(double value);
// Milliseconds since 1970 UTC as "2027-01-03T11:23:00.123Z".
std::string UtcTime(std::int64_t unixNs);
std::int64_t NowUtcNs();

}  // namespace tz4870
