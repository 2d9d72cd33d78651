#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tz4870 {

// How a demo board's converter places its code in the reply frame.
struct BoardCoding {
    bool supported = true;  // false: the controller link rejects the part
    int bits = 12;
    bool twosComplement = false;
    int hexDigits = 4;        // 16- or 24-bit frame
    int shift = 4;            // bits below the code in the frame
    bool leadingBit = false;  // one extra bit above the code (the link masks it off)
    double spanFactor = 1.0;  // input span as a multiple of the reference voltage
    // The reference the program assumes for the part (5.0 V for the 20-bit
    // boards, part codes 12 to 14): converting against any other would make
    // every volts= and noise= read off by the ratio of the two.
    double referenceVolts = 4.096;

    std::int32_t MinCode() const;
    std::int32_t MaxCode() const;
};

struct CatalogueEntry {
    std::string part;
    std::string board;
    int partCode;  // -1: unsupported
    BoardCoding coding;
};

// The demo boards the simulated controller can carry, and how each one's
// conversion results travel in the reply frame. Written independently of the
// controller link's decoder so that each checks the other.
class BoardCatalogue {
  public:
    static const std::vector<CatalogueEntry>& Entries();
    static const CatalogueEntry* Find(const std::string& part);
    // The catalogue's coding for a known part; for any other name, the coding
    // its characters select, or an unsupported one.
    static BoardCoding CodingFor(const std::string& part, const std::string& board);
    // The code as `digits` upper-case hex digits, placed in the frame as the
    // board's converter would shift it out (fewer digits keep the top of the
    // frame, more pad with zeros).
    static std::string EncodeFrame(std::int32_t code, const BoardCoding& coding, int digits);
    // Volts per code on the board's input.
    static double LsbVolts(const BoardCoding& coding);
    // Volts to the nearest code, clamped to the converter's range.
    static std::int32_t Quantise(double volts, const BoardCoding& coding);
};

}  // namespace tz4870
