/*
 * A fixed table ties part names to the way their codes sit in a reply frame, and a naming rule
 * covers names that the table lacks. The resulting coding drives the rest: volts are divided by
 * the step size and clamped to a code, and the code is shifted into its frame and written as hex.
 * The functions keep no state beyond the constant table, so calls may come in any order.
 */
#include "sim/BoardCatalogue.h"

#include <algorithm>
#include <cmath>

namespace tz4870 {

namespace {

BoardCoding Straight(int bits, int shift, bool leadingBit) {
    BoardCoding coding;
    coding.bits = bits;
    coding.shift = shift;
    coding.leadingBit = leadingBit;
    return coding;
}

BoardCoding TwosComplement(int bits, int hexDigits, double span) {
    BoardCoding coding;
    coding.bits = bits;
    coding.twosComplement = true;
    coding.hexDigits = hexDigits;
    // Places the code at the top of the frame: 18 bits in six hex digits (24 bits) leave a shift
    // of 6.
    coding.shift = 4 * hexDigits - bits;
    coding.spanFactor = span;
    if (bits == 20) coding.referenceVolts = 5.0;
    return coding;
}

BoardCoding Unsupported() {
    BoardCoding coding;
    coding.supported = false;
    return coding;
}

}  // namespace

std::int32_t BoardCoding::MinCode() const {
    // For 16 bits in two's complement the range is -32768 to 32767; a straight 12-bit code runs
    // from 0 to 4095.
    return twosComplement ? -(1 << (bits - 1)) : 0;
}

std::int32_t BoardCoding::MaxCode() const {
    return twosComplement ? (1 << (bits - 1)) - 1 : (1 << bits) - 1;
}

const std::vector<CatalogueEntry>& BoardCatalogue::Entries() {
    static const std::vector<CatalogueEntry> entries = {
        {"TZ48010C-2", "HX7001A", 0, Straight(12, 4, false)},
        {"TZ48012C-4", "HX7001A", 2, Straight(14, 2, false)},
        {"TZ48014C-1", "HX7002A", 4, Straight(14, 1, true)},
        {"TZ48015C-1", "HX7002A", 5, Straight(12, 3, true)},
        {"TZ48016C-6", "HX7010A", 6, TwosComplement(16, 4, 5.0)},
        {"TZ48018C-8", "HX7010A", 8, TwosComplement(18, 6, 5.0)},
        {"TZ48036C-1", "HX7012A", 9, TwosComplement(18, 6, 5.0)},
        {"TZ48076C-1", "HX7026B", 12, TwosComplement(20, 6, 4.0)},
        {"TZ48078C-1", "HX7011A", 14, TwosComplement(20, 6, 2.0)},
        {"TZ4801XC-1", "HX7001A", -1, Unsupported()},
    };
    return entries;
}

const CatalogueEntry* BoardCatalogue::Find(const std::string& part) {
    for (const auto& entry : Entries()) {
        if (entry.part == part) return &entry;
    }
    return nullptr;
}

BoardCoding BoardCatalogue::CodingFor(const std::string& part, const std::string& board) {
    if (const CatalogueEntry* entry = Find(part)) {
        BoardCoding coding = entry->coding;
        // The span of a 20-bit part depends on the board it is fitted to, so the board name given
        // by the caller overrides the span in the table.
        if (coding.bits == 20) coding.spanFactor = board == "HX7026B" ? 4.0 : 2.0;
        return coding;
    }
    // A part outside the catalogue: the family's naming rule (digit 6 is the
    // code, raised by digit 5; digit 9 tells the 12- from the 14-bit parts).
    if (part.size() < 10 || part[6] < '0' || part[6] > '9') return Unsupported();
    int code = part[6] - '0';
    // With '3' before it, a 6 becomes 9, and with '7' it becomes 12, which agrees with the table's
    // entries for TZ48036C-1 and TZ48076C-1. Digits outside 6 to 8 are not raised.
    if (code >= 6 && code <= 8) code += part[5] == '3' ? 3 : part[5] == '7' ? 6 : 0;
    if (code <= 3) return part[9] == '2' ? Straight(12, 4, false) : Straight(14, 2, false);
    if (code == 4) return Straight(14, 1, true);
    if (code == 5) return Straight(12, 3, true);
    if (code <= 8 && part[9] == '6') return TwosComplement(16, 4, 5.0);
    if (code <= 11) return TwosComplement(18, 6, 5.0);
    return TwosComplement(20, 6, board == "HX7026B" ? 4.0 : 2.0);
}

std::string BoardCatalogue::EncodeFrame(std::int32_t code, const BoardCoding& coding, int digits) {
    // The mask cuts the sign extension off a negative code, which would otherwise spill above the
    // field: -1 in 18 bits becomes 3FFFF, and FFFFC0 once shifted by 6.
    const std::uint32_t codeBits = static_cast<std::uint32_t>(code) & ((1u << coding.bits) - 1u);
    std::uint32_t frame = codeBits << coding.shift;
    // Only odd codes carry the extra bit. With 14 bits shifted by 1 it lands on bit 15, the top of
    // a four-digit frame.
    if (coding.leadingBit && (code & 1) != 0) {
        // The bit above the code is whatever the converter shifts out first;
        // set it now and then so that a decoder forgetting its mask shows.
        frame |= 1u << (coding.bits + coding.shift);
    }
    const int frameDigits = coding.hexDigits;
    std::string hex;
    static const char kDigits[] = "0123456789ABCDEF";
    // Digits come out from the top of the frame, so FFFFC0 asked for as four digits gives FFFF,
    // and as eight gives FFFFC000.
    for (int i = 0; i < std::max(digits, frameDigits); ++i) {
        const int nibble =
            i < frameDigits ? static_cast<int>((frame >> (4 * (frameDigits - 1 - i))) & 0xF) : 0;
        hex.push_back(kDigits[nibble]);
    }
    hex.resize(static_cast<std::size_t>(std::max(digits, 0)));
    return hex;
}

double BoardCatalogue::LsbVolts(const BoardCoding& coding) {
    // For example, 18 bits with a span factor of 5.0 and a 4.096 V reference give 20.48 V /
    // 262144, or 78.125 microvolts per code.
    return coding.spanFactor * coding.referenceVolts / std::ldexp(1.0, coding.bits);
}

std::int32_t BoardCatalogue::Quantise(double volts, const BoardCoding& coding) {
    const double lsb = LsbVolts(coding);
    // Halves round upwards for either sign: 2.5 steps give 3 and -2.5 give -2. The clamp works on
    // doubles, before the cast, because converting an out-of-range double to an integer is
    // undefined.
    const double code = std::floor(volts / lsb + 0.5);
    return static_cast<std::int32_t>(
        std::clamp(code, static_cast<double>(coding.MinCode()), static_cast<double>(coding.MaxCode())));
}

}  // namespace tz4870
