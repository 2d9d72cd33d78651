#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tz4870 {

// How to read and decode one demo board's conversion results, as derived
// from its part name and board name.
struct PartCoding {
    std::int32_t partCode = 0;
    std::int32_t resolutionBits = 0;
    std::int32_t hexDigits = 4;
    std::uint32_t codeMask = 0;
    std::int32_t rightShift = 0;
    std::int32_t signShift = 0;
    double spanFactor = 1.0;
    const char* readCommand = "xRRXZ";

    // The part code from characters 5 and 6; nothing for a name the family's
    // rule cannot place (a non-digit, or too short to hold characters 5, 6
    // and 9), a code outside 0 to 14, or a name with a control character.
    static std::optional<std::int32_t> PartCodeOf(const std::wstring& partName);
    // Nothing as well for a board name with a control character.
    static std::optional<PartCoding> For(const std::wstring& partName, const std::wstring& boardName);

    // The reply's `hexDigits` characters as a number; nothing unless every one
    // is a hexadecimal digit.
    std::optional<std::uint32_t> ParseFrame(const char* digits) const;
    std::int32_t Decode(std::uint32_t frame) const;
};

}  // namespace tz4870
