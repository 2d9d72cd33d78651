#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace tz4870 {

// The codes of a converter of `bits` as data files hold them: straight
// binary up to 14 bits, two's complement above.
std::pair<std::int32_t, std::int32_t> ConverterCodeRange(int bits);

// The codes a data file may hold: its converter's, when header line 2 names
// one ("ADC,<full-scale codes>,..." with 2^12 to 2^20 codes), else every
// 32-bit code.
struct CodeLimits {
    std::int32_t lowest = INT32_MIN;
    std::int32_t highest = INT32_MAX;

    static CodeLimits FromHeader(std::string_view secondLine);
};

// One code line as every reader takes it: the decimal integer at its start,
// after any white space (0 when there is none: not a number). A number
// outside `limits` is read as written, beyond 32 bits as the nearest 32-bit
// code, and is counted apart so that no one takes it for a measured sample
// without being told.
struct CodeLine {
    std::int32_t code = 0;
    bool number = false;
    bool inRange = true;

    static CodeLine Read(std::string_view line, const CodeLimits& limits);
};

// "N code(s) out of range LO to HI, read as written (...)", or nothing for
// none.
std::string OutOfRangeMessage(std::int32_t outOfRange, const CodeLimits& limits);

}  // namespace tz4870
