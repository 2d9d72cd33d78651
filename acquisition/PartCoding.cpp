#include "acquisition/PartCoding.h"

namespace tz4870 {

namespace {

PartCoding Row(std::int32_t bits, std::int32_t hexDigits, std::int32_t signShift, std::uint32_t mask,
               double span) {
    PartCoding coding;
    coding.resolutionBits = bits;
    coding.hexDigits = hexDigits;
    coding.readCommand = hexDigits == 6 ? "xRRRXZ" : "xRRXZ";
    coding.signShift = signShift;
    coding.codeMask = mask;
    coding.spanFactor = span;
    return coding;
}

// Names reach log headers and terminals; a device that puts line ends or
// escape sequences in them is treated as an unknown board rather than passed on.
bool HasControlCharacter(const std::wstring& text) {
    for (const wchar_t c : text) {
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    }
    return false;
}

}  // namespace

std::optional<std::int32_t> PartCoding::PartCodeOf(const std::wstring& partName) {
    if (partName.size() < 10 || HasControlCharacter(partName)) return std::nullopt;
    const wchar_t c5 = partName[5];
    const wchar_t c6 = partName[6];
    if (c6 < L'0' || c6 > L'9') return std::nullopt;
    std::int32_t code = static_cast<std::int32_t>(c6 - L'0');
    if (code >= 6 && code <= 8) {
        if (c5 == L'3') code += 3;
        if (c5 == L'7') code += 6;
    }
    return code;
}

std::optional<PartCoding> PartCoding::For(const std::wstring& partName, const std::wstring& boardName) {
    const auto code = PartCodeOf(partName);
    if (!code || HasControlCharacter(boardName)) return std::nullopt;
    const wchar_t c9 = partName[9];
    constexpr std::uint32_t kAllOnes = 0xFFFFFFFFu;
    PartCoding coding;
    if (*code <= 3) {
        coding = c9 == L'2' ? Row(12, 4, 0, 0xFFF, 1.0) : Row(14, 4, 0, 0x3FFF, 1.0);
    } else if (*code == 4) {
        coding = Row(14, 4, 0, 0x3FFF, 1.0);
    } else if (*code == 5) {
        coding = Row(12, 4, 0, 0xFFF, 1.0);
    } else if (*code <= 8) {
        coding = c9 == L'6' ? Row(16, 4, 16, kAllOnes, 5.0) : Row(18, 6, 8, kAllOnes, 5.0);
    } else if (*code <= 11) {
        coding = Row(18, 6, 8, kAllOnes, 5.0);
    } else {
        coding = Row(20, 6, 8, kAllOnes, boardName == L"HX7026B" ? 4.0 : 2.0);
    }
    coding.partCode = *code;
    // Parts 4 and 5 put one leading bit and one trailing bit around their
    // data in the 16-bit frame, hence one bit less to drop.
    coding.rightShift = 4 * coding.hexDigits - coding.resolutionBits - (*code == 4 || *code == 5 ? 1 : 0);
    return coding;
}

std::optional<std::uint32_t> PartCoding::ParseFrame(const char* digits) const {
    std::uint32_t frame = 0;
    for (std::int32_t i = 0; i < hexDigits; ++i) {
        const char c = digits[i];
        std::uint32_t nibble = 0;
        if (c >= '0' && c <= '9') {
            nibble = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            nibble = static_cast<std::uint32_t>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            nibble = static_cast<std::uint32_t>(c - 'a' + 10);
        } else {
            return std::nullopt;
        }
        frame = (frame << 4) | nibble;
    }
    return frame;
}

std::int32_t PartCoding::Decode(std::uint32_t frame) const {
    // Bring the frame's top bit to bit 31 so that the arithmetic shift
    // extends the sign of the two's-complement parts.
    std::int32_t value = static_cast<std::int32_t>(frame << signShift);
    value >>= signShift + rightShift;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) & codeMask);
}

}  // namespace tz4870
