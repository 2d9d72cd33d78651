#include "datafiles/CodeLine.h"

#include <algorithm>

#include "datafiles/DataFileHints.h"

namespace tz4870 {

std::pair<std::int32_t, std::int32_t> ConverterCodeRange(int bits) {
    if (bits <= 14) return {0, (1 << bits) - 1};
    return {-(1 << (bits - 1)), (1 << (bits - 1)) - 1};
}

CodeLimits CodeLimits::FromHeader(std::string_view secondLine) {
    const DataFileHints hints = DataFileHints::FromHeader({}, secondLine);
    if (!hints.bits) return {};
    const auto [lowest, highest] = ConverterCodeRange(*hints.bits);
    return {lowest, highest};
}

CodeLine CodeLine::Read(std::string_view line, const CodeLimits& limits) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || (line[i] >= '\t' && line[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
    CodeLine read;
    read.number = i < line.size() && line[i] >= '0' && line[i] <= '9';
    // Held just past 32 bits: a line of a million digits is no larger.
    constexpr std::int64_t kBeyond = std::int64_t{1} << 33;
    std::int64_t value = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        value = std::min<std::int64_t>(value * 10 + (line[i] - '0'), kBeyond);
    }
    if (negative) value = -value;
    read.inRange = value >= limits.lowest && value <= limits.highest;
    // Kept as written, so that a file reads as it always did; only beyond
    // what a code can hold is it cut to the nearest one.
    read.code = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
    return read;
}

std::string OutOfRangeMessage(std::int32_t outOfRange, const CodeLimits& limits) {
    if (outOfRange <= 0) return {};
    return std::to_string(outOfRange) + (outOfRange == 1 ? " code" : " codes") + " out of range " +
           std::to_string(limits.lowest) + " to " + std::to_string(limits.highest) +
           ", read as written (beyond 32 bits as the nearest 32-bit code)";
}

}  // namespace tz4870
