#pragma once

#include <cstdint>
#include <string>

namespace tz4870 {

enum class TokenType : std::int32_t {
    END = 0,
    NUMBER = 1,
    STRING = 2,
    BOOLEAN = 3,
};

// One line of the preferences file, as read or as to be written.
struct Token {
    TokenType type = TokenType::END;
    std::wstring key;
    // For STRING the string without its quotes; for NUMBER and BOOLEAN the
    // value word as read.
    std::wstring text;
    std::int32_t number = 0;
    bool flag = false;
};

}  // namespace tz4870
