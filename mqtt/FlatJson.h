#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tz4870 {

// One value of a flat JSON object: what station messages hold.
struct FlatJsonValue {
    enum class Kind { String, Number, Integers, Null, Boolean };
    Kind kind = Kind::Null;
    std::string text;                    // String
    double number = 0;                   // Number
    std::optional<std::int64_t> whole;   // Number, when written as a whole number that fits
    std::vector<std::int64_t> integers;  // Integers: an array of whole numbers
    bool boolean = false;                // Boolean
};

using FlatJsonObject = std::map<std::string, FlatJsonValue, std::less<>>;

// Reads a JSON object whose values are strings, numbers, null, true, false
// or arrays of whole numbers (nothing nested deeper), as broker payloads
// from anyone must be read: at most `maxArray` numbers in all arrays
// together, strings of at most 4096 bytes. Throws std::invalid_argument
// saying what is wrong; a repeated key keeps its last value.
FlatJsonObject ParseFlatJson(std::string_view text, std::size_t maxArray);

}  // namespace tz4870
